#pragma once
#include <QString>
#include <optional>

// How the install wizards and the launcher actions judge the phone's answers.
// Every "output" is standard output followed by standard error.

// An install whose output lacks "Success" but names a verification failure is retried once
// with the low-target-SDK bypass.
bool install_needs_bypass_retry(const QString& output);
bool install_succeeded(const QString& output);

// The wizard's device-owner step: "Success", or "already" in any case unless the phone is
// refusing because of its accounts or its users. An "already" answer still has to be followed
// by a look at which app the owner is (`owner_after_already`).
bool device_owner_step_succeeded(const QString& output);

// The Enable Superadmin action, first matching test wins.
enum class DeviceOwnerOutcome { Set, AccountsPresent, SeveralUsers, AlreadySet, Failed };
DeviceOwnerOutcome judge_set_device_owner(const QString& output);

// After an "already" answer: whose the device owner is, from the package the device-policy
// dump names (absent: the dump could not be read).
enum class ExistingOwner { Launcher, OtherApp, Unconfirmed };
ExistingOwner owner_after_already(const std::optional<QString>& owner_package);

// Opening the app with monkey: "error" in any case fails it, and so does a non-zero exit status
// (monkey that finds no launchable activity exits 252 without the word "error").
bool launch_succeeded(int exit_code, const QString& output);

// The first `n` characters of a command's output, as shown in a status line.
QString first_chars(const QString& output, int n = 100);

// The version chosen in a menu entry ("v4.2.0" -> "4.2.0"; "Latest" stays).
QString version_from_menu(const QString& entry);

// Where a launcher build of `version` comes from and what it is called locally.
struct ApkSource {
    QString url;
    QString file_name;
};
// `dir_url` is the listing folder, `latest_url`/`latest_file` the names fixed at start-up,
// `file_for_version` maps a bare version to its file name.
ApkSource apk_source(const QString& version, const QString& dir_url, const QString& latest_url,
                     const QString& latest_file, QString (*file_for_version)(const QString&));
