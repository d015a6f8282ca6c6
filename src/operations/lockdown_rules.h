#pragma once
#include "app/log_level.h"
#include "bridge/process_runner.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the Security page sends and how it reads the phone's answers.

// ---- the phone's home app ------------------------------------------------------------------------
// `cmd package resolve-activity ... HOME`, standard output: the package of the first trimmed line
// holding "packageName=" (up to white space) or both "name=" and "/" (up to the "/"); empty when
// no line does.
QString home_package_from_resolve(const QString& stdout_text);
// `dumpsys package r home`, standard output: in the first line holding "filter" (any case) and
// "/", the first word with "/" and "." gives the package before its "/"; empty when none does.
QString home_package_from_dump(const QString& stdout_text);

// With every home app disabled Android resolves HOME to Settings' boot-time stand-in
// "com.android.settings/.FallbackHome" (tests/fixtures/android/cmd-package-resolve-activity.
// home-launcher-disabled.brief.txt): there is no launcher then, and Settings is not one to disable.
bool resolves_to_fallback_home(const QString& resolve_stdout);

enum class HomeKind { Brenvo, Other, Chooser, NoHome, Nothing };
// The system chooser (package "android", com.android.internal.app.ResolverActivity) answers on a
// phone with several home apps and no default (tests/fixtures/android/cmd-package-resolve-activity.
// home-ambiguous.brief.txt): that is no launcher to show or to disable.
HomeKind home_kind(const QString& package);

// ---- Super Admin command buttons -----------------------------------------------------------------
struct SaCommand {
    QString label;
    QString description;
    QStringList args;
};
// The eight user-restriction buttons (Block and Unblock side by side), then the two status-bar buttons.
const QList<SaCommand>& sa_commands();
inline constexpr int SA_RESTRICTION_COUNT = 8;

struct LogLine {
    QString message;
    LogLevel level;
};
// "{description}: OK" on exit 0 with no refusal line; otherwise "{description}: {first meaningful line}" as a warning.
// An answer saying the command is unknown is a refusal whatever the exit status: Android 10-11's
// dpm prints its usage and "Error: unknown command '...'" and exits 0
// (tests/fixtures/android/dpm-add-user-restriction.*); that phone cannot do it this way:
// "{description}: not supported on Android {release}" ("this Android" when not known).
LogLine judge_sa_command(const QString& description, const ProcessResult& r, const QString& release = QString());
// Whether the command only works through `policy_control`, the global immersive mode that Android
// 11 (SDK 30) removed: the phone stores the value and ignores it.
bool needs_policy_control(const QStringList& args);
// Whether a button's command is sent to a phone of SDK `sdk` (0 when not known: it is sent).
bool sa_command_supported(const QStringList& args, int sdk);
// The warning for a button whose command this Android ignores.
QString sa_unsupported_line(const QString& description, const QString& release);

// ---- factory reset ------------------------------------------------------------------------------
// The reset screens in the order they are tried, each one word ready for `am start -n`. The first
// holds a "$", quoted so the phone's shell hands it over as it is.
QStringList factory_reset_screens();
// A reset screen opened: exit 0, am's "Starting: ..." line and no refusal line such as
// "Error type 3" (a missing activity, tests/fixtures/android/am-start.component-missing.*).
bool reset_screen_opened(const ProcessResult& r);
