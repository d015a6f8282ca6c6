/*
 * Turns raw text read from a phone into the words shown about it. A package dump goes through
 * parse_version_name, and flavor_of reduces the resulting version to one word; the other two
 * functions format the property map that DeviceTracker::get_device_info fills. They keep no state
 * and report missing data by an empty string or a placeholder.
 */
#include "device/device_facts.h"
#include <QStringList>

QString parse_version_name(const QString& output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        // Trimming first lets an indented line match the prefix.
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("versionName=")))
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return {};
}

QString flavor_of(const QString& version_name)
{
    if (version_name.contains(QLatin1String("-deviceowner")))
        return QStringLiteral("deviceowner");
    if (version_name.contains(QLatin1String("-normal")))
        return QStringLiteral("normal");
    if (version_name.contains(QLatin1String("-provisioning")))
        return QStringLiteral("provisioning");
    return {};
}

QString device_display_name(const QMap<QString, QString>& device_info, const QString& serial)
{
    // With an empty brand and the model "X1" the joined text is " X1", which trims to "X1"; with
    // both empty the lone space trims away and the serial is used.
    const QString name = (device_info.value(QStringLiteral("ro.product.brand")) + QLatin1Char(' ')
                          + device_info.value(QStringLiteral("ro.product.model")))
                             .trimmed();
    return name.isEmpty() ? serial : name;
}

QString device_details_text(const QMap<QString, QString>& device_info)
{
    const QString unknown = QStringLiteral("?");
    // The "?" stands in for an absent key; a value stored as empty is shown as it is.
    return QStringLiteral("Android %1 (SDK %2)")
        .arg(device_info.value(QStringLiteral("ro.build.version.release"), unknown),
             device_info.value(QStringLiteral("ro.build.version.sdk"), unknown));
}
