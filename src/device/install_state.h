#pragma once
#include "device/device_mode.h"

#include <QString>
#include <optional>

// Judging the answers of the install-state and device-mode checks.

// `pm list packages {PACKAGE_NAME}`: installed when "package:{PACKAGE_NAME}" appears anywhere
// (a package whose id starts with the launcher's id counts too).
bool launcher_listed(const QString& combined_output);
// The same test for any package: "package:{package}" appears anywhere in `output`.
bool package_listed(const QString& output, const QString& package);
// Whether a line of the listing names exactly `package` (not a longer id containing it).
bool package_line_listed(const QString& output, const QString& package);
// `dumpsys device_policy`: "Device Owner:" and the launcher's id both appear, anywhere.
bool launcher_is_device_owner(const QString& combined_output);
// The package named in the "Device Owner:" block of `dumpsys device_policy` (its "package=" line,
// else its "admin=ComponentInfo{pkg/class}" line); empty when the dump has no such block.
QString device_owner_package(const QString& dump);
// `owner_package` when it names an app other than the launcher, else empty.
QString other_owner_of(const QString& owner_package);
// `dumpsys account` prints one block per user ("User UserInfo{...}:"), each with its own
// "Accounts: N" line. SuperAdmin only for one user block (or none titled) whose count is 0; Normal
// when any block counts accounts or several users exist (a device owner is refused either way);
// Unknown when no "Accounts:" line is found.
DeviceMode mode_from_accounts(const QString& combined_output);
// The accounts a `dumpsys account` dump counts over all its users; absent without any
// "Accounts:" line.
std::optional<int> account_count(const QString& dump);
// Device mode of a phone with the launcher installed: its flavour decides first, then whether
// it is the device owner.
DeviceMode mode_for_installed_launcher(const QString& flavor, bool is_device_owner);
