#pragma once
#include <QMap>
#include <QString>

// The first "versionName=" line of a package dump, trimmed; empty when there is none.
QString parse_version_name(const QString& dumpsys_package_output);
// "deviceowner", "normal", "provisioning" or "" from the launcher's version name.
QString flavor_of(const QString& version_name);

// "{brand} {model}", or the serial when both are empty.
QString device_display_name(const QMap<QString, QString>& device_info, const QString& serial);
// "Android {release} (SDK {sdk})", "?" for a value that was never read.
QString device_details_text(const QMap<QString, QString>& device_info);
