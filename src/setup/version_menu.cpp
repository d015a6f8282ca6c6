/*
 * Builds the drop-down for a launcher version and ties its current text to a string the caller
 * owns. The menu starts with one entry, and later changes to its items or selection reach that
 * string through a signal.
 */
#include "setup/version_menu.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"

#include <QComboBox>

// A missing version and an empty one are treated alike, so a bare "v" is not produced; "4.2.0"
// gives "v4.2.0".
QString initial_version_entry(const std::optional<QString>& latest_version)
{
    if (latest_version && !latest_version->isEmpty())
        return QStringLiteral("v") + *latest_version;
    return QStringLiteral("Latest");
}

QComboBox* make_version_menu(QWidget* parent, const QString& initial_entry, QString* selected)
{
    auto* menu = new QComboBox(parent);
    menu->setFixedSize(120, 28);
    menu->setFont(ui_font(11));
    menu->setCursor(Qt::PointingHandCursor);
    menu->setStyleSheet(
        QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: 6px;"
                       " padding: 0 4px 0 8px; }"
                       "QComboBox:focus { border: 1px solid %4; }"
                       "QComboBox::drop-down { subcontrol-origin: border; subcontrol-position: center right;"
                       " width: 26px; height: 28px; background: %4; border: none;"
                       " border-top-right-radius: 6px; border-bottom-right-radius: 6px; }"
                       "QComboBox::drop-down:hover { background: %5; }"
                       "QComboBox::down-arrow { image: url(:/assets/menu_arrow.png); width: 10px; height: 6px; }"
                       "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                       " selection-background-color: %6; selection-color: %2; outline: none; }")
            .arg(QString::fromLatin1(CARD_BG), QString::fromLatin1(TEXT_PRIMARY), QString::fromLatin1(BORDER_COLOR),
                 QString::fromLatin1(ACCENT_COLOR), QString::fromLatin1(ACCENT_HOVER),
                 QString::fromLatin1(LIGHT_GRAY)));
    // The lambda keeps the raw pointer, so the string must outlive the menu. Clearing the menu
    // writes an empty string there until an entry is added again.
    QObject::connect(menu, &QComboBox::currentTextChanged, menu, [selected](const QString& text) { *selected = text; });
    // The first item added to an empty combo box becomes current, so the text read next is this
    // entry and the string is filled on return.
    menu->addItem(initial_entry);
    *selected = menu->currentText();
    return menu;
}
