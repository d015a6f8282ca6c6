// The Permissions page: two columns of cards.
#include "ui/page_context.h"
#include "permissions/permissions_page.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const QString kNotes = QStringLiteral(
    "Some permissions require manual enabling:\n\n\u2022 Accessibility Service\n   Must be enabled manually in\n"
    "   device settings\n\n\u2022 Auto Start\n   Opens manufacturer-specific\n   settings page");

// A card whose buttons fill its width, one under the other.
QVBoxLayout* card_body(QFrame* card)
{
    // Passing the card to the constructor installs the layout on it and makes the card its owner,
    // so callers just add widgets and must not delete it. A card can hold one layout, so call this
    // once per card.
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(15, 10, 15, 10);
    lay->setSpacing(6);
    return lay;
}
} // namespace

void PermissionsPage::create_permissions_tab()
{
    // The tab name must stay the same as the one action_buttons looks up, or that list comes back
    // empty and no button is held during the check.
    auto [outer, content] = m.create_scrollable_tab(QStringLiteral("Permissions"));
    (void)outer;
    // The two columns sit side by side in a widget of their own, which goes into the scrollable
    // content as a single item.
    auto* body = new QWidget(content);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    content->layout()->addWidget(body);
    // The left column is added to the row before the right one; the order of these calls matters.
    build_left_column(add_page_column(row, body));
    build_right_column(add_page_column(row, body));
}

void PermissionsPage::build_left_column(QWidget* column)
{
    WidgetKit& kit = *m.kit;
    kit._section_label(column, QStringLiteral("ADB Permissions"));
    QFrame* grants = kit._section_frame(column);
    QVBoxLayout* lay = card_body(grants);
    // The callback reads set_as_home_launcher at the click, not now, so the frame may assign it
    // after the tab is built. It must be set before the first click, as calling an empty
    // std::function throws.
    lay->addWidget(kit._action_btn(grants, QStringLiteral("Set as Default Home"), [this] { set_as_home_launcher(); }));
    // The string is the app-op name sent to the phone and also the name shown in the log, so it
    // cannot be reworded for display.
    lay->addWidget(kit._action_btn(grants, QStringLiteral("Grant Overlay Permission"),
                                   [this] { grant_special_permission(QStringLiteral("SYSTEM_ALERT_WINDOW")); }));
    lay->addWidget(kit._action_btn(grants, QStringLiteral("Disable Battery Optimization"),
                                   [this] { disable_battery_optimization(); }));
    lay->addWidget(kit._action_btn(grants, QStringLiteral("Grant Alarm Permission"),
                                   [this] { grant_special_permission(QStringLiteral("SCHEDULE_EXACT_ALARM")); }));

    kit._section_label(column, QStringLiteral("Quick Action"));
    QFrame* quick = kit._section_frame(column);
    card_body(quick)->addWidget(
        kit._big_btn(quick, QStringLiteral("\u2713  Grant All Permissions"), [this] { grant_all_permissions(); }));
}

void PermissionsPage::build_right_column(QWidget* column)
{
    WidgetKit& kit = *m.kit;
    kit._section_label(column, QStringLiteral("Manual Permissions"));
    QFrame* manual = kit._section_frame(column);
    QVBoxLayout* lay = card_body(manual);
    lay->addWidget(kit._action_btn(manual, QStringLiteral("Open Accessibility Settings"),
                                   [this] { open_accessibility_settings(); }));
    // Like the accessibility button, this one opens a screen and grants nothing itself; the
    // operator finishes the job on the phone.
    lay->addWidget(kit._action_btn(manual, QStringLiteral("Open Auto Start Settings"), [this] { open_autostart_settings(); }));

    kit._section_label(column, QStringLiteral("Notes"));
    QFrame* notes = kit._section_frame(column);
    QLabel* text = make_label(notes, kNotes, 10, false, TEXT_HINT);
    // The object name lets the label be found with findChild.
    text->setObjectName(QStringLiteral("permissions_notes"));
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    card_body(notes)->addWidget(text);
}
