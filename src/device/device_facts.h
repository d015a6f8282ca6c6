#pragma once
#include <QString>

// The first "versionName=" line of a package dump, trimmed; empty when there is none.
QString parse_version_name(const QString& dumpsys_package_output);
// "deviceowner", "normal", "provisioning" or "" from the launcher's version name.
QString flavor_of(const QString& version_name);
