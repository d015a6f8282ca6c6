#pragma once
#include "bridge/process_runner.h"
#include "setup/recipe.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// What each entry of a recipe reads on a phone, how the answer is judged, and what is sent when
// the phone differs. Plain functions of the phone's answers; the apply operation runs them.

// The phone's Settings app, which the lock-down disables and capture reads.
inline const QString SETTINGS_APP = QStringLiteral("com.android.settings");

// `words` as an adb call into the phone's shell.
QStringList recipe_shell(std::initializer_list<QString> words);

// What a read says about one entry.
enum class Reading {
    Matches,    // the phone already is as the recipe wants
    Differs,    // the computer can change it
    NotOnPhone, // the package is not on this phone (phones of mixed models share one recipe)
    NotNeeded,  // this Android has no such thing to grant (Android 10-11's exact alarms)
    ByHand,     // only a person on the phone can switch it on
    Unreadable, // the phone did not say
};

// How one entry of the recipe ended on a phone.
enum class EntryEnd { Matched, Changed, NotOnPhone, NotNeeded, ByHand, NotSupported, Failed };

// ---- reading the phone's answers -----------------------------------------------------------------
// The ids of a `pm list packages` listing ("package:{id}" lines); none when the answer is a
// refusal or did not come whole (tests/fixtures/android/pm-list-packages.*).
QSet<QString> listed_packages(const ProcessResult& r);

// The phone's packages as three listings tell them.
struct PhoneApps {
    QSet<QString> known;     // `pm list packages -u`: installed, or removed for user 0 but kept
    QSet<QString> installed; // `pm list packages`: installed for user 0
    QSet<QString> disabled;  // `pm list packages -d`
    bool read = false;       // the full listing answered (a phone always has packages)
};
PhoneApps phone_apps(const ProcessResult& all, const ProcessResult& installed, const ProcessResult& disabled);

enum class AppWant { Disabled, Removed, Enabled };
// A package removed for user 0 counts as disabled too: nothing of it runs for the kiosk's user.
Reading app_reading(const PhoneApps& apps, const QString& package, AppWant want);
// `pm disable-user --user 0`, `pm uninstall -k --user 0`, and for Enabled `pm enable` (or
// `pm install-existing` for a package removed for user 0).
QStringList app_command(const PhoneApps& apps, const QString& package, AppWant want);

// `appops get {pkg} {OP}`: the mode of its "{OP}: {mode}" line (real phones add "; time=...");
// "default" for "No operations." (never set); empty when the phone refused or said nothing.
QString appop_mode(const ProcessResult& r, const QString& op);
// The grant's reading: "allow" matches; an op this Android does not know
// (tests/fixtures/android/appops-set.unknown-op.android10-11.stderr.txt) is not needed.
Reading appop_reading(const ProcessResult& r, const QString& op);
// `dumpsys deviceidle whitelist ={pkg}` answers "true" or "false".
Reading idle_whitelist_reading(const ProcessResult& r);
// `cmd package resolve-activity ... HOME`: the launcher resolves as the home app.
Reading home_reading(const ProcessResult& r, const QString& package);
// `settings get secure enabled_accessibility_services`: "pkg/.Service:other/.Service", or "null".
// A service not on is left to a person on the phone.
Reading accessibility_reading(const ProcessResult& r, const QString& package);
// `settings get {ns} {key}` as a switch: `on_value` is on; "null" (never set) and any other
// value are off. Unreadable when the answer is not one plain line.
Reading setting_reading(const ProcessResult& r, const QString& on_value, bool want_on);

// The user restrictions in effect for user 0, from `dumpsys user`: the lines under
// "Effective restrictions:" in the block of "UserInfo{0:" ("none" or "null": no restriction).
// Absent when the dump has no such block (tests/fixtures/android/dumpsys-user.*).
std::optional<QSet<QString>> user_restrictions(const QString& dump);
Reading restriction_reading(const ProcessResult& r, const QString& restriction, bool want_on);
// dpm's answer to a verb it does not have: Android 10-11 print the usage and "Error: unknown
// command '...'" with exit 0, 12-14 "Unknown command: ..." with exit 255
// (tests/fixtures/android/dpm-add-user-restriction.*).
bool dpm_verb_unknown(const ProcessResult& r);

// ---- the entries of a recipe --------------------------------------------------------------------
inline constexpr const char* STAGE_APPS = "Apps";
inline constexpr const char* STAGE_PERMISSIONS = "Permissions";
inline constexpr const char* STAGE_LOCKDOWN = "Lock-down";
inline constexpr const char* STAGE_REBOOT = "Reboot";
// The stages in the order they run; also the report's columns.
const QStringList& recipe_stages();

struct RecipeEntry {
    QString stage;
    QString name; // "Disable com.example.app", "Grant Overlay", "Block safe mode"
    // The reads the judge needs, each a list of bridge arguments; the apply operation asks each
    // distinct read once per check.
    QList<QStringList> reads;
    std::function<Reading(const QList<ProcessResult>&)> judge;
    // What is sent when the phone differs (it may depend on what the reads showed).
    std::function<QStringList(const QList<ProcessResult>&)> command;
    // This Android cannot have it done from the computer: the command is not sent.
    std::function<bool(int sdk)> unsupported;
    // The answer says this Android has no such command.
    std::function<bool(const ProcessResult&)> unsupported_answer;
    // Not on this phone is not worth a word in the report (the stock launchers of other makers).
    bool quiet_when_absent = false;
};

// The entries of a recipe in the order they run: apps (disable, remove, enable), the launcher's
// grants, the lock-down (the Super Admin entries only in that mode). The reboot is not an entry.
QList<RecipeEntry> recipe_entries(const Recipe& recipe);

// "Android 14", or "this Android" when the release is not known.
QString android_name(const QString& release);
// The report's word for an entry's end: "not on this phone", "by hand",
// "not supported from the computer on Android {n}", "not needed on Android {n}".
QString entry_end_text(EntryEnd end, const QString& release);
