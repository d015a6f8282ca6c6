/*
 * Turns a refusal printed by the phone into advice by searching for fixed pieces of text. One
 * lookup judges a single line, a scan applies it to the lines of a whole answer until one matches,
 * and the last step joins that line with its advice or hands back the caller's own text. An empty
 * string means "no match" at each stage, so an advice text in the table must not be empty.
 */
#include "bridge/refusal_advice.h"

#include <QStringList>

namespace {
struct Advice {
    // The key may stand anywhere in the line. If one key is contained in another, the longer must
    // come first in the table, or the shorter takes its lines.
    const char* key; // matched case-sensitively, as the phone prints it
    const char* text;
};

// Checked in order; the first key found in the line wins.
const Advice kTable[] = {
    // adb install (tests/fixtures/android/adb-install.*)
    {"INSTALL_FAILED_UPDATE_INCOMPATIBLE",
     "The app on the phone is signed differently: uninstall the old one first (its data goes with it)."},
    {"INSTALL_FAILED_VERSION_DOWNGRADE",
     "The phone has a newer version of this app: uninstall it first to put an older one on."},
    {"INSTALL_FAILED_INSUFFICIENT_STORAGE", "The phone is out of storage: free some space and try again."},
    {"INSTALL_FAILED_USER_RESTRICTED",
     "The phone refused installs over USB: on some makers' phones \"Install via USB\" must be switched on in "
     "Developer options."},
    {"INSTALL_FAILED_TEST_ONLY", "This APK is a test-only build, which phones refuse: use a release build."},
    {"INSTALL_FAILED_NO_MATCHING_ABIS",
     "The APK has no native code for this phone's processor: get the build made for it."},
    {"INSTALL_FAILED_OLDER_SDK", "The app needs a newer Android version than this phone has."},
    {"INSTALL_FAILED_DEPRECATED_SDK_VERSION",
     "The app was made for an Android version this phone no longer installs: get a newer build of it."},
    // pm uninstall (tests/fixtures/android/pm-uninstall.*)
    {"DELETE_FAILED_DEVICE_POLICY_MANAGER",
     "An app is device owner or device admin and protects it: remove Super Admin or the admin first."},
    {"DELETE_FAILED_USER_RESTRICTED",
     "A restriction on the phone forbids uninstalling apps: lift it first, then try again."},
    {"DELETE_FAILED_INTERNAL_ERROR", "A system app cannot be uninstalled: disable it instead."},
    // pm enable / disable-user on a protected package
    {"Shell cannot change component state",
     "The phone does not let this app be switched on or off from the computer."},
    {"Unknown package", "The app is not on the phone (any more): refresh the app list."},
    // dpm set-device-owner (tests/fixtures/android/dpm-set-device-owner.*)
    {"already some accounts",
     "Remove every account from the phone (Settings > Accounts), then try again."},
    {"already several users",
     "Remove the other users and any work profile from the phone (Settings > System > Multiple users), then try "
     "again."},
    {"device owner is already set",
     "An app is already device owner: remove it from that app, or factory-reset the phone."},
    {"already set-up", "The phone is already provisioned: factory-reset it and try again before adding an account."},
    {"already been provisioned",
     "The phone is already provisioned: factory-reset it and try again before adding an account."},
    {"already provisioned",
     "The phone is already provisioned: factory-reset it and try again before adding an account."},
};
} // namespace

// "Failure [INSTALL_FAILED_OLDER_SDK]" contains the key without the brackets, so the whole line
// can be passed as printed.
QString refusal_advice(const QString& line)
{
    for (const Advice& a : kTable)
        if (line.contains(QLatin1String(a.key)))
            return QString::fromUtf8(a.text);
    return {};
}

QString known_refusal_line(const QString& answer)
{
    for (const QString& raw : answer.split(QLatin1Char('\n'))) {
        // Trimming also drops the indent of a stack trace line and a "\r" left over from the
        // split, so the line can be shown as it is returned.
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !refusal_advice(line).isEmpty())
            return line;
    }
    return {};
}

QString explained_refusal(const QString& answer, const QString& otherwise)
{
    const QString line = known_refusal_line(answer);
    if (line.isEmpty())
        return otherwise;
    // Both values go in with one arg call, so a "%2" inside the phone's own line is not taken for
    // a placeholder.
    return QStringLiteral("%1 \u2014 %2").arg(line, refusal_advice(line));
}
