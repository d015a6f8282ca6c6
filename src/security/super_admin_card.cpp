// The Super Admin card: status, removal, the user-restriction and status-bar buttons, and the
// factory reset. Shown only while the launcher is the phone's device owner.
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include "bridge/read_back.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "bridge/failure_log.h"
#include "security/security_page.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"
#include "operations/lockdown_rules.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Bold heading inside the card; the accessible name repeats the text for screen readers.
QLabel* sub_heading(QWidget* parent, const QString& text)
{
    QLabel* l = make_label(parent, text, 11, true, TEXT_PRIMARY);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setAccessibleName(text);
    return l;
}
} // namespace

// Adds to the layout the column already has, so it must run before _build_sa_section for the
// heading to stand above the card.
void SecurityPage::_build_sa_heading(QWidget* column)
{
    // The column's layout must be a QBoxLayout. With another kind, or none, the cast gives null
    // and the next line would use it.
    auto* column_lay = qobject_cast<QBoxLayout*>(column->layout());
    column_lay->addSpacing(15);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 5, 0);
    QLabel* heading = make_label(column, QStringLiteral("Super Admin Controls"), 12, true, ACCENT_COLOR);
    heading->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    heading->setAccessibleName(QStringLiteral("Super Admin Controls"));
    row->addWidget(heading, 1);
    // Its parent is the column and not sa_section, so hiding or disabling the card leaves this
    // button working.
    sa_refresh_button = m.kit->_action_btn(column, QStringLiteral("\u21BB  Refresh Status"), [this] { update_security_tab_status(); });
    row->addWidget(sa_refresh_button);
    column_lay->addLayout(row);
    column_lay->addSpacing(5);
}

// Lays the card out as a two-column grid: the status in row 0, removal in row 1 and the command
// buttons from row 2 on. The card is not hidden here; _show_sa_status decides that later.
void SecurityPage::_build_sa_section(QWidget* column)
{
    WidgetKit& kit = *m.kit;
    sa_section = new QFrame(column);
    sa_section->setObjectName(QStringLiteral("sa_section"));
    sa_section->setAccessibleName(QStringLiteral("Super Admin Controls"));
    style_as_card(sa_section);
    auto* column_lay = qobject_cast<QBoxLayout*>(column->layout());
    column_lay->addSpacing(10); // with the heading's own 5: 15 below it
    // A widget in a box layout has no margins of its own there, so a holder row gives the card its
    // 5 px at each side.
    auto* holder = new QHBoxLayout();
    holder->setContentsMargins(5, 0, 5, 0);
    holder->addWidget(sa_section);
    column_lay->addLayout(holder);

    auto* grid = new QGridLayout(sa_section);
    grid->setContentsMargins(15, 10, 15, 10);
    grid->setSpacing(6);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* status_row = new QHBoxLayout();
    status_row->addWidget(make_label(sa_section, QStringLiteral("Status:"), 11, false, TEXT_PRIMARY));
    sa_status_label = make_label(sa_section, QStringLiteral("Checking..."), 11, false, TEXT_SECONDARY);
    name_value_label(sa_status_label, QStringLiteral("Super Admin status"));
    status_row->addWidget(sa_status_label);
    status_row->addStretch(1);
    grid->addLayout(status_row, 0, 0, 1, 2);
    // The lambda reads remove_device_owner at the click, so it may be assigned after the page is
    // built. It must be set before the first click, as calling an empty std::function throws.
    grid->addWidget(kit._action_btn(sa_section, QStringLiteral("Remove Super Admin"), [this] { remove_device_owner(); }),
                    1, 0);
    _build_sa_commands(grid, 2);
}

// Relies on the order of sa_commands(): the first SA_RESTRICTION_COUNT entries are restrictions,
// the rest display controls. Both groups are laid out two per row, each counted from its own
// start.
void SecurityPage::_build_sa_commands(QGridLayout* grid, int first_row)
{
    grid->addWidget(sub_heading(sa_section, QStringLiteral("User Restrictions")), first_row, 0, 1, 2);
    const QList<SaCommand>& commands = sa_commands();
    int row = first_row + 1;
    for (int i = 0; i < commands.size(); ++i) {
        if (i == SA_RESTRICTION_COUNT) {
            // Example with first_row 2 and a count of 4: restrictions fill rows 3 and 4, this
            // heading gets row 3 + 4 / 2 = 5 and the display buttons start in row 6. The count
            // must be even; with 5, the last restriction would share the heading's row.
            row = first_row + 1 + SA_RESTRICTION_COUNT / 2;
            grid->addWidget(sub_heading(sa_section, QStringLiteral("Display Controls")), row++, 0, 1, 2);
        }
        // A copy, so that the button's lambda holds its own description and arguments.
        const SaCommand c = commands[i];
        // Position within the group: offset / 2 is the row and offset % 2 the column, so offset 3
        // lands in the second row, right column.
        const int offset = i < SA_RESTRICTION_COUNT ? i : i - SA_RESTRICTION_COUNT;
        grid->addWidget(m.kit->_action_btn(sa_section, c.label, [this, c] { sa_run_adb_command(c.description, c.args); }),
                        row + offset / 2, offset % 2);
    }
    // Leaves one row for display buttons above it, enough for two. A third would fall into this
    // row, so the number has to grow with the list.
    grid->addWidget(m.kit->_action_btn(sa_section, QStringLiteral("\u26A0  Factory Reset Device"), [this] { sa_factory_reset(); }),
                    row + 1, 0, 1, 2);
}

// Reads the state afresh and shows the card only for a valid phone that answers as device owner.
// No phone and a phone without device owner end the same way: flag cleared, card hidden.
void SecurityPage::update_security_tab_status()
{
    const Phone phone = m.start->phone_now();
    if (phone.valid() && m.device->check_device_owner(phone)) {
        _show_sa_status(QStringLiteral("Active"), SUCCESS_COLOR, true, true);
        return;
    }
    // The flag follows what was just found, also when no phone answered.
    if (const PhoneSessions::Session session = m.device->session_of(phone))
        session->is_device_owner = false;
    // Left enabled although hidden, which undoes the disabling done by await_phone_status.
    _show_sa_status(QStringLiteral("Not Active"), ERROR_COLOR, false, true);
}

// Keeps the card shown or hidden as it was, so it does not flicker while the new phone is being
// read. isVisibleTo is needed because isVisible is also false when only a parent is hidden, for
// instance while another tab is open.
void SecurityPage::await_phone_status()
{
    _show_sa_status(QStringLiteral("Checking..."), TEXT_SECONDARY, sa_section->isVisibleTo(sa_section->parentWidget()), false);
}

// Resets the widgets only. The detected package is kept in the phone's session, which is not
// touched here.
void SecurityPage::forget_phone()
{
    set_value_text(current_launcher_label, QStringLiteral("No launcher detected"));
    current_launcher_label->setStyleSheet(label_style(TEXT_SECONDARY));
    _show_sa_status(QStringLiteral("Not Active"), ERROR_COLOR, false, true);
}

// Text, colour, enabled state and visibility of the card change together here, so they cannot
// drift apart. It touches widgets directly: call it on the UI thread. Disabling the frame disables
// the buttons inside it too.
void SecurityPage::_show_sa_status(const QString& text, const char* color, bool shown, bool usable)
{
    set_value_text(sa_status_label, text);
    sa_status_label->setStyleSheet(label_style(color));
    sa_section->setEnabled(usable);
    sa_section->setVisible(shown);
}

// Decides before any task exists whether the phone's Android version takes the command. An
// unsupported one ends with a warning in the log and an empty task, so nothing is sent.
void SecurityPage::sa_run_adb_command(const QString& description, const QStringList& args)
{
    m.start->prepared_on_phone([this, description, args]() -> PhoneTask {
        // The phone's version as read when it was taken up (empty / 0 when not read yet).
        const PhoneSessions::Session session = m.session();
        const QMap<QString, QString> info = session ? session->device_info.get() : QMap<QString, QString>();
        const QString release = info.value(QStringLiteral("ro.build.version.release"));
        // A missing entry gives an empty string and toInt turns that into 0, while "33" gives 33.
        // sa_command_supported therefore has to cope with 0 as "not known".
        const int sdk = info.value(QStringLiteral("ro.build.version.sdk")).toInt();
        if (!sa_command_supported(args, sdk)) {
            m.log(sa_unsupported_line(description, release), LogLevel::Warning);
            return {};
        }
        return [this, description, args, release](const Phone& phone) { _sa_command_task(phone, description, args, release); };
    });
}

// Runs the command, judges its answer and, where the setting can be read back, checks the phone's
// value too. One line is logged at the end, whatever the outcome.
void SecurityPage::_sa_command_task(const Phone& phone, const QString& description, const QStringList& args,
                                    const QString& release)
{
    try {
        LogLine line = judge_sa_command(description, m.bridge->run_adb(phone, args), release);
        // `settings put` says nothing when it takes: the value read back is the proof.
        const std::optional<ReadBack> back = read_back_for(args);
        // Only an accepted command is read back. After a refusal the judged line already holds the
        // reason, and a second answer would overwrite it.
        if (line.level == LogLevel::Success && back) {
            const ProcessResult seen = m.bridge->run_adb(phone, back->args);
            // The success line is replaced, not followed, so the log never claims success for a
            // value the phone does not show.
            if (!back->shows(seen))
                line = {QStringLiteral("%1: %2").arg(description, read_back_reason(seen)), LogLevel::Warning};
        }
        m.log(line.message, line.level);
    } catch (const std::exception& e) {
        // Also reached when the read-back throws; the command itself may have taken effect by
        // then.
        log_failure(m.services->log, QStringLiteral("%1 failed: ").arg(description), e);
    }
}
