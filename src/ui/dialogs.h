#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

class QWidget;

// A question answered by picking one of a few options (radio buttons) and "Continue", or "Cancel".
struct ChoiceQuestion {
    QString title;
    QString warning; // bold line in ERROR_COLOR above the prompt; none when empty
    QString prompt;
    QList<std::pair<QString, QString>> options; // value, label; the first one starts selected
};

// Every modal question, message box, file chooser and browser hand-off goes through here,
// so the tests can answer them by script.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void info(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void warning(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& title, const QString& text) = 0;
    virtual bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) = 0;
    // Empty list when cancelled. `filter` uses Qt's "Name (*.ext)" form, ";;"-separated.
    virtual QStringList open_files(QWidget* parent, const QString& title, const QString& filter) = 0;
    // Empty text when cancelled.
    virtual QString open_file(QWidget* parent, const QString& title, const QString& filter) = 0;
    virtual QString choose_folder(QWidget* parent, const QString& title) = 0;
    // The path to save to, starting at `suggested_path`; empty text when cancelled.
    virtual QString save_file(QWidget* parent, const QString& title, const QString& suggested_path,
                              const QString& filter) = 0;
    // Hands the address to the default web browser; false when that failed.
    virtual bool open_url(const QString& url) = 0;
    // The value of the option chosen; empty when cancelled or closed.
    virtual QString choose_one(QWidget* parent, const ChoiceQuestion& question) = 0;
    // A question answered by one of `buttons` (their texts, the last one the default) or
    // "Cancel"; the text of the button pressed, empty for "Cancel", Esc or the close box.
    virtual QString ask_buttons(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) = 0;
};

// The real thing: Qt's message boxes, file dialogs and desktop services.
class QtDialogs final : public Dialogs {
public:
    void info(QWidget* parent, const QString& title, const QString& text) override;
    void warning(QWidget* parent, const QString& title, const QString& text) override;
    void error(QWidget* parent, const QString& title, const QString& text) override;
    bool ask_yes_no(QWidget* parent, const QString& title, const QString& text) override;
    QStringList open_files(QWidget* parent, const QString& title, const QString& filter) override;
    QString open_file(QWidget* parent, const QString& title, const QString& filter) override;
    QString choose_folder(QWidget* parent, const QString& title) override;
    QString save_file(QWidget* parent, const QString& title, const QString& suggested_path,
                      const QString& filter) override;
    bool open_url(const QString& url) override;
    QString choose_one(QWidget* parent, const ChoiceQuestion& question) override;
    QString ask_buttons(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) override;
};
