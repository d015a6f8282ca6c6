#pragma once
#include <QString>
#include <QStringList>

// The kiosk launcher app on the phone and the commands that drive it.
inline constexpr const char* PACKAGE_NAME = "com.halvencor.brenvolauncher";
inline constexpr const char* RECEIVER_NAME = "com.halvencor.brenvolauncher.DeviceAdminReceiver";
inline constexpr const char* HOME_ACTIVITY = ".MainActivity";

// Stock and kids-mode home apps, in the order they are walked.
extern const QStringList DEFAULT_LAUNCHERS;

namespace launcher_cmd {
// "{PACKAGE_NAME}/{RECEIVER_NAME}"
QString component();
// Each returns the bridge arguments ("shell", words...) or the host verb's arguments.
QStringList is_installed();
QStringList version();
QStringList install(const QString& apk_path, bool bypass_low_target_sdk);
// Where a pushed APK waits on the phone: the shell's own folder, under the file's name.
QString pushed_apk_path(const QString& apk_path);
QStringList push_apk(const QString& apk_path);
// `pm install` of the APK pushed there, and its removal afterwards.
QStringList install_pushed(const QString& apk_path, bool bypass_low_target_sdk);
QStringList remove_pushed(const QString& apk_path);
QStringList set_device_owner();
QStringList device_policy();
QStringList clear_device_owner();
QStringList open_app();
QStringList make_home();
QStringList force_stop();
QStringList uninstall();
QStringList allow_overlay();
QStringList allow_exact_alarm();
QStringList battery_whitelist();
} // namespace launcher_cmd
