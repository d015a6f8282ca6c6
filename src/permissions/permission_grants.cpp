// The Permissions page's grants: each checks on the UI thread that the launcher is on the phone,
// then sends its commands on a worker task and judges what the phone answered.
#include "app/brenvo_manager.h"
#include "apps/apps_page.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "permissions/permissions_page.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"
#include "permissions/grant_rules.h"

#include <QMainWindow>

namespace {
const QString kPkg = QString::fromLatin1(PACKAGE_NAME);

// Sends `args`; logs `done` when `accepted` says the phone took it, else "Result: {first line}"
// as a warning; a command that cannot run logs "Failed: {error}".
void run_judged(BrenvoManager& m, const Phone& phone, const QStringList& args, bool (*accepted)(const ProcessResult&), const QString& done)
{
    try {
        const ProcessResult r = m.bridge->run_adb(phone, args);
        if (accepted(r))
            m.log(done, LogLevel::Success);
        else
            m.log(QStringLiteral("Result: %1").arg(refusal_line(r)), LogLevel::Warning);
    } catch (const std::exception& e) {
        log_failure(m, QStringLiteral("Failed: "), e);
    }
}
} // namespace

void PermissionsPage::grant_special_permission(const QString& permission)
{
    if (!m.apps->check_app_installed())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone, permission] {
        m.log(QStringLiteral("Granting %1...").arg(permission));
        run_judged(m, phone, {"shell", "appops", "set", kPkg, permission, "allow"}, appop_granted,
                   QStringLiteral("Granted: %1").arg(permission));
    });
}

void PermissionsPage::disable_battery_optimization()
{
    if (!m.apps->check_app_installed())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone] {
        m.log(QStringLiteral("Disabling battery optimization..."));
        run_judged(m, phone, launcher_cmd::battery_whitelist(), idle_whitelist_added, QStringLiteral("Battery optimization disabled"));
    });
}

void PermissionsPage::open_accessibility_settings()
{
    if (!m.apps->check_app_installed())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone] {
        m.log(QStringLiteral("Opening accessibility settings..."));
        run_judged(m, phone, accessibility_settings_command(), screen_opened, QStringLiteral("Enable Brenvo service on device"));
    });
}

void PermissionsPage::open_autostart_settings()
{
    if (!m.apps->check_app_installed())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone] { _open_autostart_worker(phone); });
}

void PermissionsPage::_open_autostart_worker(const Phone& phone)
{
    m.log(QStringLiteral("Opening autostart settings..."));
    for (const AutostartEntry& entry : autostart_entries()) {
        try {
            if (screen_opened(m.bridge->run_adb(phone, autostart_command(entry)))) {
                m.log(QStringLiteral("Opened autostart settings"), LogLevel::Success);
                return;
            }
        } catch (const std::exception&) {
            // the runner has logged it; the next maker's screen may still open
        }
    }
    try {
        m.bridge->run_adb(phone, app_details_command());
        m.log(QStringLiteral("Opened app settings"), LogLevel::Success);
    } catch (const std::exception& e) {
        log_failure(m, QStringLiteral("Failed: "), e);
    }
}

void PermissionsPage::grant_all_permissions()
{
    if (!m.apps->check_app_installed())
        return;
    if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Confirm"),
                               QStringLiteral("Grant all permissions for Brenvo?\n\nThis will set home launcher, grant "
                                              "overlay,\ndisable battery optimization, grant alarm,\nand open "
                                              "accessibility settings.")))
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone] { _grant_all_worker(phone); });
}

void PermissionsPage::_grant_all_worker(const Phone& phone)
{
    m.log(QStringLiteral("Granting all permissions..."));
    QStringList failed;
    for (const GrantStep& step : grant_all_steps())
        if (!_run_grant_step(phone, step))
            failed << step.name;
    _report_grant_all(failed);
}

bool PermissionsPage::_run_grant_step(const Phone& phone, const GrantStep& step)
{
    try {
        const ProcessResult r = m.bridge->run_adb(phone, step.args);
        if (step.accepted(r)) {
            m.log(step.done_line, step.done_is_warning ? LogLevel::Warning : LogLevel::Success);
            return true;
        }
        m.log(QStringLiteral("%1: %2").arg(step.name, refusal_line(r)), LogLevel::Warning);
    } catch (const std::exception&) {
        // no line of the step's own: the runner has said why
    }
    return false;
}

void PermissionsPage::_report_grant_all(const QStringList& failed)
{
    const QString manual = QStringLiteral("\u2022 Accessibility Service\n\u2022 Auto Start (if available)");
    if (failed.isEmpty()) {
        m.log(QStringLiteral("All permissions granted!"), LogLevel::Success);
        m.post([this, manual] {
            m.dialogs->info(m.root, QStringLiteral("Done"), QStringLiteral("Permissions granted!\n\nManually enable:\n") + manual);
        });
        return;
    }
    m.log(QStringLiteral("Not granted: %1").arg(failed.join(QStringLiteral(", "))), LogLevel::Warning);
    QString by_hand;
    for (const QString& name : failed)
        by_hand += QStringLiteral("\u2022 ") + name + QLatin1Char('\n');
    m.post([this, by_hand, manual] {
        m.dialogs->warning(m.root, QStringLiteral("Done"),
                           QStringLiteral("Some permissions were not granted.\n\nDo these by hand on the device:\n") + by_hand
                               + QStringLiteral("\nManually enable:\n") + manual);
    });
}
