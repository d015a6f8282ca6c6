/*
 * Forwards calls to Qt's static message boxes, file choosers and desktop services, and builds a
 * message box of its own only where the caller supplies the button texts.
 */
#include "ui/dialogs.h"
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

void QtDialogs::info(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::information(parent, title, text);
}

void QtDialogs::warning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::warning(parent, title, text);
}

void QtDialogs::error(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox::critical(parent, title, text);
}

bool QtDialogs::ask_yes_no(QWidget* parent, const QString& title, const QString& text)
{
    // No is the default, so a stray Enter declines; the result is true only for Yes.
    return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        == QMessageBox::Yes;
}

QStringList QtDialogs::open_files(QWidget* parent, const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, title, QString(), filter);
}

QString QtDialogs::open_file(QWidget* parent, const QString& title, const QString& filter)
{
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString QtDialogs::choose_folder(QWidget* parent, const QString& title)
{
    return QFileDialog::getExistingDirectory(parent, title);
}

QString QtDialogs::save_file(QWidget* parent, const QString& title, const QString& suggested_path,
                             const QString& filter)
{
    return QFileDialog::getSaveFileName(parent, title, suggested_path, filter);
}

bool QtDialogs::open_url(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

QString QtDialogs::ask_buttons(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Cancel, parent);
    // Kept in the order of `buttons`, so that an index found here also picks the caller's text.
    QList<QAbstractButton*> made;
    for (const QString& b : buttons)
        made << box.addButton(b, QMessageBox::AcceptRole);
    // addButton() with a text creates a QPushButton, which makes the downcast valid.
    if (!made.isEmpty())
        box.setDefaultButton(static_cast<QPushButton*>(made.last()));
    // Esc and the close box now count as pressing Cancel, so clickedButton() returns that button.
    box.setEscapeButton(QMessageBox::Cancel);
    box.exec();
    // Cancel is not in `made`, so it gives -1 and an empty text; with two buttons, pressing the
    // second gives 1 and returns buttons[1].
    const qsizetype at = made.indexOf(box.clickedButton());
    return at < 0 ? QString() : buttons[at];
}
