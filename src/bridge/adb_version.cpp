/*
 * Picks the bridge and release numbers out of adb's version output, keeping the first of each, and
 * joins whichever were found.
 */
#include "bridge/adb_version.h"

#include <QStringList>

QString adb_version_text(const QString& version_output)
{
    const QLatin1String bridge_lead("Android Debug Bridge version ");
    const QLatin1String release_lead("Version ");
    QString bridge;
    QString release;
    QString first;
    for (const QString& raw : version_output.split(QLatin1Char('\n'))) {
        // Trimming also drops the carriage return of Windows line ends. Both leads are matched at
        // the line's start, so "Android Debug Bridge version" is not mistaken for a release line.
        const QString line = raw.trimmed();
        if (first.isEmpty())
            first = line;
        if (line.startsWith(bridge_lead) && bridge.isEmpty())
            bridge = line.mid(bridge_lead.size()).trimmed();
        else if (line.startsWith(release_lead) && release.isEmpty())
            release = line.mid(release_lead.size()).trimmed();
    }
    if (!release.isEmpty())
        return bridge.isEmpty() ? release : QStringLiteral("%1, Android Debug Bridge %2").arg(release, bridge);
    if (!bridge.isEmpty())
        return QStringLiteral("Android Debug Bridge %1").arg(bridge);
    return first;
}
