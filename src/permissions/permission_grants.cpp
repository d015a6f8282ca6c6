// The Permissions page's grants: each has the launcher's presence checked (on a worker, the page's
// buttons held meanwhile), then sends its commands on a worker task and judges what the phone answered.
#include "ui/page_context.h"
#include "ui/launcher_check.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "permissions/permissions_page.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"
#include "operations/grant_rules.h"

#include <QMainWindow>
#include <QPushButton>

namespace {
const QString kPkg = QString::fromLatin1(PACKAGE_NAME);
} // namespace

// Collects the buttons at any depth below the tab, so a newly added one is held as well. The list
// is empty when the tab is not found.
QList<QWidget*> PermissionsPage::action_buttons() const
{
    QList<QWidget*> out;
    if (QWidget* page = m.tab_frame(QStringLiteral("Permissions")))
        for (QPushButton* b : page->findChildren<QPushButton*>())
            out << b;
    return out;
}

void PermissionsPage::grant_special_permission(const QString& permission)
{
    // The permission is captured by value because the task runs after this call's argument may be
    // gone.
    on_launcher_phone(*m.start, *m.bridge, action_buttons(), [this, permission](const Phone& phone) {
        m.log(QStringLiteral("Granting %1...").arg(permission));
        JudgedCommand c = single_action({"shell", "appops", "set", kPkg, permission, "allow"}, appop_granted,
                                        QStringLiteral("Granted: %1").arg(permission));
        // An app-op this Android lacks gets its own line instead of a failure. The label is the
        // raw operation name, as in "SCHEDULE_EXACT_ALARM: not needed on this Android".
        c.not_needed = appop_unknown;
        c.not_needed_line = appop_not_needed_line(permission);
        run_judged(*m.bridge, phone, c);
    });
}

void PermissionsPage::disable_battery_optimization()
{
    on_launcher_phone(*m.start, *m.bridge, action_buttons(), [this](const Phone& phone) {
        // The same command and judge serve the battery step of the grant-all table; a change to
        // either affects both.
        m.log(QStringLiteral("Disabling battery optimization..."));
        run_judged(*m.bridge, phone, single_action(launcher_cmd::battery_whitelist(), idle_whitelist_added,
                                           QStringLiteral("Battery optimization disabled")));
    });
}

void PermissionsPage::open_accessibility_settings()
{
    on_launcher_phone(*m.start, *m.bridge, action_buttons(), [this](const Phone& phone) {
        m.log(QStringLiteral("Opening accessibility settings..."));
        // Success means that the screen opened, not that the service is on, so the done line tells
        // the operator what is left to do.
        run_judged(*m.bridge, phone, single_action(accessibility_settings_command(), screen_opened,
                                           QStringLiteral("Enable Brenvo service on device")));
    });
}

void PermissionsPage::open_autostart_settings()
{
    on_launcher_phone(*m.start, *m.bridge, action_buttons(), [this](const Phone& phone) { _open_autostart_worker(phone); });
}

// Walks the auto-start table until one screen opens, then falls back to the app details screen.
void PermissionsPage::_open_autostart_worker(const Phone& phone)
{
    m.log(QStringLiteral("Opening autostart settings..."));
    for (const AutostartEntry& entry : autostart_entries()) {
        try {
            // Run directly instead of through run_judged, because a refusal here is expected on
            // phones of other makers and simply leads to the next row.
            if (screen_opened(m.bridge->run_adb(phone, autostart_command(entry)))) {
                m.log(QStringLiteral("Opened autostart settings"), LogLevel::Success);
                return;
            }
        } catch (const std::exception&) {
            // the runner has logged it; the next maker's screen may still open
        }
    }
    // Reached when no screen opened. A stopped phone gets no further command, and no success or
    // failure line is added for it.
    if (phone.stopped())
        return;
    // The last resort is judged like the makers' screens: a phone without it opens nothing.
    JudgedCommand c{app_details_command(), screen_opened, QStringLiteral("Opened app settings")};
    c.failed_prefix = QStringLiteral("App settings did not open: ");
    run_judged(*m.bridge, phone, c);
}

void PermissionsPage::grant_all_permissions()
{
    const Confirm confirm{QStringLiteral("Confirm"),
                          QStringLiteral("Grant all permissions for Brenvo?\n\nThis will set home launcher, grant "
                                         "overlay,\ndisable battery optimization, grant alarm,\nand open "
                                         "accessibility settings.")};
    // The confirmation goes in as an argument along with the task, so this method itself neither
    // shows it nor waits for an answer.
    on_launcher_phone(*m.start, *m.bridge, action_buttons(), [this](const Phone& phone) { _grant_all_worker(phone); }, confirm);
}

void PermissionsPage::_grant_all_worker(const Phone& phone)
{
    m.log(QStringLiteral("Granting all permissions..."));
    QStringList failed;
    // A failed step does not end the sequence; its name is kept for the report and the next step
    // still runs. After a stop, the remaining steps return false without sending anything, so
    // their names land in the list too.
    for (const GrantStep& step : grant_all_steps())
        if (!_run_grant_step(phone, step))
            failed << step.name;
    _report_grant_all(failed, phone.stopped());
}

bool PermissionsPage::_run_grant_step(const Phone& phone, const GrantStep& step)
{
    // Checked before each step, since the phone can stop between two of them.
    if (phone.stopped())
        return false;
    JudgedCommand c{step.args, step.accepted, step.done_line};
    // The accessibility step logs its success as a warning, yet still counts as settled and stays
    // out of the failed list.
    c.done_level = step.done_is_warning ? LogLevel::Warning : LogLevel::Success;
    c.failed_prefix = step.name + QStringLiteral(": ");
    c.failed_level = LogLevel::Warning;
    // Both members are set together, so a step without this judge keeps the defaults of
    // JudgedCommand.
    if (step.not_needed) {
        c.not_needed = step.not_needed;
        c.not_needed_line = appop_not_needed_line(step.name);
    }
    return run_judged(*m.bridge, phone, c).settled();
}

void PermissionsPage::_report_grant_all(const QStringList& failed, bool phone_stopped)
{
    const QString manual = QStringLiteral("\u2022 Accessibility Service\n\u2022 Auto Start (if available)");
    // Must come before the list is looked at: after a stop it also names steps that were not
    // tried, and reporting those as refused would mislead.
    if (phone_stopped)
        return; // the runner's line says why; nothing was granted after it
    if (failed.isEmpty()) {
        m.log(QStringLiteral("All permissions granted!"), LogLevel::Success);
        // The worker does not open the dialog itself but posts it. The strings are captured by
        // value because the locals are gone once this method returns.
        m.post([this, manual] {
            m.dialogs->info(m.root, QStringLiteral("Done"), QStringLiteral("Permissions granted!\n\nManually enable:\n") + manual);
        });
        return;
    }
    // With Overlay and Alarm failed, the log reads "Not granted: Overlay, Alarm" and the dialog
    // shows the two names as separate bullets.
    m.log(QStringLiteral("Not granted: %1").arg(failed.join(QStringLiteral(", "))), LogLevel::Warning);
    QString by_hand;
    for (const QString& name : failed)
        by_hand += QStringLiteral("\u2022 ") + name + QLatin1Char('\n');
    m.post([this, by_hand, manual] {
        // The manual list follows the failed steps here as well, because auto-start is not part of
        // the grant-all table and accessibility needs the operator's hand even when its screen
        // opened.
        m.dialogs->warning(m.root, QStringLiteral("Done"),
                           QStringLiteral("Some permissions were not granted.\n\nDo these by hand on the device:\n") + by_hand
                               + QStringLiteral("\nManually enable:\n") + manual);
    });
}
