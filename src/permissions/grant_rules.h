#pragma once
#include "bridge/process_runner.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the Permissions page sends and how it judges the phone's answers.

// One entry of the makers' auto-start screens: an explicit component, or an intent action with
// its data when `target` names an "android.settings" action.
struct AutostartEntry {
    QString target;
    QString detail;
};
// Tried strictly in this order on every phone: the maker is never asked.
const QList<AutostartEntry>& autostart_entries();
// "shell am start -a {action} -d {data}" or "shell am start -n {package}/{activity}".
QStringList autostart_command(const AutostartEntry& entry);
// The launcher's app details screen, the last resort of the search.
QStringList app_details_command();
QStringList accessibility_settings_command();

// `am start` opened its screen: exit 0, its line "Starting: Intent { ... }" and no refusal line.
// A missing component prints "Error type 3" on standard error and still exits 0
// (tests/fixtures/android/am-start.component-missing.*); "Warning: Activity not started, ..."
// (delivered to top, task brought to front) is only a warning: the screen is there.
bool screen_opened(const ProcessResult& r);
// `appops set ... allow` took: exit 0 with no refusal line. Every refusal is "Error: ..." on
// standard error with exit 255 (tests/fixtures/android/appops-set.*). It prints nothing on
// success, so the judged command reads the mode back (`appops get`, bridge/read_back.h).
bool appop_granted(const ProcessResult& r);
// The phone does not know the app-op at all, whatever the exit status: Android 10-11 have no
// exact-alarm op and answer "Error: Unknown operation string: SCHEDULE_EXACT_ALARM"
// (tests/fixtures/android/appops-set.unknown-op.android10-11.stderr.txt). There the launcher
// needs no such grant.
bool appop_unknown(const ProcessResult& r);
// The line for an app-op this Android does not have (info: nothing to do by hand).
QString appop_not_needed_line(const QString& label);
// `dumpsys deviceidle whitelist +pkg` took: it answers the line "Added: {launcher package}". Its
// refusals ("Unknown package: ...") also exit 0 (tests/fixtures/android/dumpsys-deviceidle-whitelist.*).
bool idle_whitelist_added(const ProcessResult& r);

// The grant-all sequence, in order: what is sent, how the answer is judged, what is logged.
struct GrantStep {
    QString name; // names the step in the closing warning and box
    QStringList args;
    bool (*accepted)(const ProcessResult&);
    QString done_line;
    bool done_is_warning; // the accessibility step asks the operator to act: a warning line
    // An answer saying the step does not exist on this Android (nothing to do by hand); none
    // for steps every Android has.
    bool (*not_needed)(const ProcessResult&) = nullptr;
};
const QList<GrantStep>& grant_all_steps();
