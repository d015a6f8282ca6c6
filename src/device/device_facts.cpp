#include "device/device_facts.h"
#include <QStringList>

QString parse_version_name(const QString& output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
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
