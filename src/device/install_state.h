#pragma once
#include <QString>

// Judging the answers of the install-state and device-mode checks.

// `pm list packages {PACKAGE_NAME}`: installed when "package:{PACKAGE_NAME}" appears anywhere
// (a package whose id starts with the launcher's id counts too).
bool launcher_listed(const QString& combined_output);
// The same test for any package: "package:{package}" appears anywhere in `output`.
bool package_listed(const QString& output, const QString& package);
// `dumpsys device_policy`: "Device Owner:" and the launcher's id both appear, anywhere.
bool launcher_is_device_owner(const QString& combined_output);
// `dumpsys account`: "superadmin" for "Accounts: 0", "normal" for a higher count, else "unknown".
QString mode_from_accounts(const QString& combined_output);
// Device mode of a phone with the launcher installed: its flavour decides first, then whether
// it is the device owner.
QString mode_for_installed_launcher(const QString& flavor, bool is_device_owner);
