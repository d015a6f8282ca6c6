/*
 * Builds the argument lists that install the kiosk launcher, make it device owner and home app,
 * grant its permissions and remove it. Nothing is run here. Lists that begin with "shell" run on
 * the phone, while "install" and "push" are verbs of adb itself. The pushed route is push_apk,
 * install_pushed, then remove_pushed, with the same `apk_path` each time because each works out
 * the phone's path from it.
 */
#include "bridge/launcher_app.h"
#include "bridge/package_name.h"

#include <QFileInfo>

const QStringList DEFAULT_LAUNCHERS = {
    QStringLiteral("com.google.android.apps.nexuslauncher"),
    QStringLiteral("com.sec.android.app.launcher"),
    QStringLiteral("com.miui.home"),
    QStringLiteral("com.huawei.android.launcher"),
    QStringLiteral("com.oppo.launcher"),
    QStringLiteral("com.android.launcher3"),
    QStringLiteral("com.android.launcher"),
    QStringLiteral("com.bbk.launcher2"),
    QStringLiteral("com.realme.launcher"),
    QStringLiteral("com.vivo.launcher"),
    QStringLiteral("com.google.android.apps.kids.home"),
    QStringLiteral("com.samsung.android.kidsinstaller"),
    QStringLiteral("com.sec.android.app.kidshome"),
    QStringLiteral("com.vivo.kidsmode"),
    QStringLiteral("com.bbk.kidsmode"),
    QStringLiteral("ru.myhousekids.launcher"),
    QStringLiteral("com.myhousekids.launcher"),
};

namespace launcher_cmd {
namespace {
// Built during static initialisation, so the functions below must not be called from another
// file's static initialiser, which may run earlier.
const QString pkg = QString::fromLatin1(PACKAGE_NAME);
}

QString component()
{
    return pkg + QLatin1Char('/') + QString::fromLatin1(RECEIVER_NAME);
}

// pm treats the last word as a filter and lists names that merely contain it, so a reader of the
// answer has to compare the whole name.
QStringList is_installed() { return {"shell", "pm", "list", "packages", pkg}; }
QStringList version() { return {"shell", "dumpsys", "package", pkg}; }

QStringList install(const QString& apk_path, bool bypass_low_target_sdk)
{
    // -r replaces an app that is already installed and keeps its data.
    QStringList a{"install", "-r"};
    if (bypass_low_target_sdk)
        a << "--bypass-low-target-sdk-block";
    a << apk_path;
    return a;
}

QString pushed_apk_path(const QString& apk_path)
{
    // Only the file name survives: "/home/a/kiosk.apk" gives "/data/local/tmp/kiosk.apk". Two APKs
    // with the same name in different folders therefore share one place on the phone.
    return QStringLiteral("/data/local/tmp/") + QFileInfo(apk_path).fileName();
}

QStringList push_apk(const QString& apk_path)
{
    // The path stays unquoted here: push hands it over without a shell, and quotes would become
    // part of the file name.
    return {QStringLiteral("push"), apk_path, pushed_apk_path(apk_path)};
}

// The phone's shell reads these words again: the path goes quoted.
QStringList install_pushed(const QString& apk_path, bool bypass_low_target_sdk)
{
    QStringList a{"shell", "pm", "install", "-r"};
    if (bypass_low_target_sdk)
        a << "--bypass-low-target-sdk-block";
    a << shell_quoted(pushed_apk_path(apk_path));
    return a;
}

QStringList remove_pushed(const QString& apk_path)
{
    // With -f, rm does not complain when the file is already gone.
    return {QStringLiteral("shell"), QStringLiteral("rm"), QStringLiteral("-f"), shell_quoted(pushed_apk_path(apk_path))};
}

QStringList set_device_owner() { return {"shell", "dpm", "set-device-owner", component()}; }
QStringList device_policy() { return {"shell", "dumpsys", "device_policy"}; }
QStringList clear_device_owner()
{
    return {"shell", "am", "broadcast", "-a", pkg + ".CLEAR_DEVICE_OWNER", "-n", component()};
}
QStringList open_app()
{
    // One monkey event in the LAUNCHER category opens the app without naming its activity.
    return {"shell", "monkey", "-p", pkg, "-c", "android.intent.category.LAUNCHER", "1"};
}
QStringList make_home()
{
    return {"shell", "cmd", "package", "set-home-activity", pkg + "/" + QString::fromLatin1(HOME_ACTIVITY)};
}
QStringList force_stop() { return {"shell", "am", "force-stop", pkg}; }
QStringList uninstall() { return {"shell", "pm", "uninstall", pkg}; }
QStringList allow_overlay() { return {"shell", "appops", "set", pkg, "SYSTEM_ALERT_WINDOW", "allow"}; }
QStringList allow_exact_alarm() { return {"shell", "appops", "set", pkg, "SCHEDULE_EXACT_ALARM", "allow"}; }
// The leading "+" adds the package to the whitelist.
QStringList battery_whitelist() { return {"shell", "dumpsys", "deviceidle", "whitelist", "+" + pkg}; }
} // namespace launcher_cmd
