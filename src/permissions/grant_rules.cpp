/*
 * Keeps the permission commands as data next to the functions that judge their answers. The
 * grant-all table joins the two: a row carries its arguments, a pointer to its judge and its log
 * line, so the worker can walk the rows without knowing what a step does. The auto-start table is
 * likewise walked in order, with autostart_command turning a row into arguments.
 */
#include "permissions/grant_rules.h"
#include "bridge/answer_lines.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"

namespace {
const QString kPkg = QString::fromLatin1(PACKAGE_NAME);
const QString kDetails = QStringLiteral("android.settings.APPLICATION_DETAILS_SETTINGS");
}

const QList<AutostartEntry>& autostart_entries()
{
    // The last row is no maker's screen but the launcher's own details screen, so it must stay
    // behind the others or it would open first.
    static const QList<AutostartEntry> entries = {
        {"com.miui.securitycenter", "com.miui.permcenter.autostart.AutoStartManagementActivity"},
        {"com.coloros.safecenter", "com.coloros.safecenter.permission.startup.StartupAppListActivity"},
        {"com.vivo.permissionmanager", "com.vivo.permissionmanager.activity.BgStartUpManagerActivity"},
        {"com.huawei.systemmanager", "com.huawei.systemmanager.startupmgr.ui.StartupNormalAppListActivity"},
        {"com.samsung.android.lool", "com.samsung.android.sm.battery.ui.BatteryActivity"},
        {kDetails, "package:" + kPkg},
    };
    return entries;
}

QStringList autostart_command(const AutostartEntry& entry)
{
    // The target's text picks the form: kDetails contains "android.settings" and is sent as an
    // action with data, while "com.miui.securitycenter" becomes a package/activity component.
    if (entry.target.contains(QLatin1String("android.settings")))
        return {"shell", "am", "start", "-a", entry.target, "-d", entry.detail};
    return {"shell", "am", "start", "-n", entry.target + "/" + entry.detail};
}

QStringList app_details_command()
{
    return {"shell", "am", "start", "-a", kDetails, "-d", "package:" + kPkg};
}

QStringList accessibility_settings_command()
{
    return {"shell", "am", "start", "-a", "android.settings.ACCESSIBILITY_SETTINGS"};
}

bool screen_opened(const ProcessResult& r)
{
    return accepted_with_line_starting(r, QStringLiteral("Starting: "));
}

bool appop_granted(const ProcessResult& r)
{
    return quietly_accepted(r);
}

bool appop_unknown(const ProcessResult& r)
{
    return first_refusal_line(r).startsWith(QLatin1String("Error: Unknown operation string"));
}

QString appop_not_needed_line(const QString& label)
{
    return QStringLiteral("%1: not needed on this Android").arg(label);
}

bool idle_whitelist_added(const ProcessResult& r)
{
    // The line must name the launcher's package, since the exit status does not tell a refusal
    // from success.
    return accepted_with_line(r, QStringLiteral("Added: ") + kPkg);
}

const QList<GrantStep>& grant_all_steps()
{
    // Alarm alone sets the last member; the other rows leave it null, so for them an unknown
    // operation counts as a failure.
    static const QList<GrantStep> steps = {
        {"Set as home launcher", launcher_cmd::make_home(), home_activity_set, "Set as home launcher", false},
        {"Overlay", launcher_cmd::allow_overlay(), appop_granted, "Granted: Overlay", false},
        {"Battery optimization", launcher_cmd::battery_whitelist(), idle_whitelist_added, "Battery optimization disabled",
         false},
        {"Alarm", launcher_cmd::allow_exact_alarm(), appop_granted, "Granted: Alarm", false, appop_unknown},
        {"Accessibility settings", accessibility_settings_command(), screen_opened, "Enable Accessibility on device",
         true},
    };
    return steps;
}
