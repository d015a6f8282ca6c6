// The Security page: system apps and launchers on the left; custom app control and the Super
// Admin card on the right.
#include "ui/page_context.h"
#include "security/security_page.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
const QString kSettingsApp = QStringLiteral("com.android.settings");

// One entry for add_button_row: the text on the button and what a click runs.
struct Button {
    QString label;
    std::function<void()> command;
};

// Giving the card as parent makes the grid the card's layout and the card its owner. Call it once
// per card, since Qt refuses a second layout on the same widget.
QGridLayout* card_grid(QFrame* card)
{
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(15, 10, 15, 10);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    return grid;
}

// One row of equal-width buttons.
void add_button_row(WidgetKit& kit, QFrame* card, QGridLayout* grid, int row, const QList<Button>& buttons)
{
    // Buttons fill the columns from 0 and each column gets stretch 1, which shares spare width
    // evenly. Three buttons take columns 0 to 2, so a widget above them needs a column span of 3
    // to cover the row.
    for (int c = 0; c < buttons.size(); ++c) {
        grid->addWidget(kit._action_btn(card, buttons[c].label, buttons[c].command), row, c);
        grid->setColumnStretch(c, 1);
    }
}

// A heading and a card holding one row of buttons.
void add_button_card(WidgetKit& kit, QWidget* column, const QString& heading, const QList<Button>& buttons)
{
    kit._section_label(column, heading);
    // The frame must exist before card_grid can put a layout on it, and the buttons are then
    // created as children of that frame.
    QFrame* card = kit._section_frame(column);
    card->setAccessibleName(heading);
    add_button_row(kit, card, card_grid(card), 0, buttons);
}
} // namespace

// Builds the page's widgets and sets the public widget pointers, which are null until then. It has
// to run before any method that reads the package field or changes a label or the Super Admin
// card.
void SecurityPage::create_security_tab()
{
    auto [outer, content] = m.create_scrollable_tab(QStringLiteral("Security"));
    (void)outer;
    auto* body = new QWidget(content);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tab's content widget has to come with a layout; the pointer is used without a check.
    content->layout()->addWidget(body);
    build_left_column(add_page_column(row, body, 0, 10));
    build_right_column(add_page_column(row, body, 10, 0));
}

// The button lambdas capture this and call back into the page, so the SecurityPage object must
// live as long as its widgets.
void SecurityPage::build_left_column(QWidget* column)
{
    WidgetKit& kit = *m.kit;
    add_button_card(kit, column, QStringLiteral("Settings App"),
                    {{QStringLiteral("\u2715  Disable"), [this] { toggle_system_app(kSettingsApp, false); }},
                     {QStringLiteral("\u2713  Enable"), [this] { toggle_system_app(kSettingsApp, true); }},
                     {QStringLiteral("\u21BB  Reinstall"), [this] { reinstall_app(kSettingsApp); }}});
    add_button_card(kit, column, QStringLiteral("Default Launcher"),
                    {{QStringLiteral("\u2715  Disable"), [this] { toggle_default_launcher(false); }},
                     {QStringLiteral("\u2713  Enable"), [this] { toggle_default_launcher(true); }},
                     {QStringLiteral("\u21BB  Reinstall"), [this] { reinstall_default_launcher(); }}});

    kit._section_label(column, QStringLiteral("Detect Launcher"));
    QFrame* card = kit._section_frame(column);
    card->setAccessibleName(QStringLiteral("Detect Launcher"));
    QGridLayout* grid = card_grid(card);
    // Kept in a member because _show_detected and forget_phone rewrite its text and colour later.
    current_launcher_label = make_label(card, QStringLiteral("No launcher detected"), 11, false, TEXT_SECONDARY);
    name_value_label(current_launcher_label, QStringLiteral("Current launcher"));
    // Spans two columns to match the two buttons in row 1; a third button there would need a span
    // of 3.
    grid->addWidget(current_launcher_label, 0, 0, 1, 2);
    add_button_row(kit, card, grid, 1,
                   {{QStringLiteral("Detect"), [this] { detect_current_launcher(); }},
                    {QStringLiteral("\u2715  Disable"), [this] { disable_detected_launcher(); }}});
}

// The prompt and the entry take rows 0 and 1 over three columns, above the three buttons in row 2.
// The buttons pass no package name: the handlers read custom_package at the click, so the text
// current at that moment counts.
void SecurityPage::build_right_column(QWidget* column)
{
    WidgetKit& kit = *m.kit;
    kit._section_label(column, QStringLiteral("Custom App Control"));
    QFrame* card = kit._section_frame(column);
    card->setAccessibleName(QStringLiteral("Custom App Control"));
    QGridLayout* grid = card_grid(card);
    QLabel* prompt = make_label(card, QStringLiteral("Package Name:"), 11, false, TEXT_PRIMARY);
    prompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(prompt, 0, 0, 1, 3);
    custom_package = new QLineEdit(card);
    custom_package->setFont(ui_font(11));
    custom_package->setAccessibleName(QStringLiteral("Package Name"));
    // Ties the prompt to the entry, so that the label is known to belong to that field.
    prompt->setBuddy(custom_package);
    grid->addWidget(custom_package, 1, 0, 1, 3);
    add_button_row(kit, card, grid, 2,
                   {{QStringLiteral("\u2715  Disable"), [this] { toggle_custom_app(false); }},
                    {QStringLiteral("\u2713  Enable"), [this] { toggle_custom_app(true); }},
                    {QStringLiteral("\u2716  Uninstall"), [this] { uninstall_custom_app(); }}});

    // Both calls append to the same column layout, so their order is the order on screen: first
    // the heading with the refresh button, then the card.
    _build_sa_heading(column);
    _build_sa_section(column);
}
