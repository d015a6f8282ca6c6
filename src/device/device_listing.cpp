#include "device/device_listing.h"

DeviceListing parse_device_listing(const QString& stdout_text)
{
    DeviceListing out;
    QStringList lines = stdout_text.trimmed().split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.removeFirst();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            continue;
        const QString state = line.mid(tab + 1).trimmed();
        if (state == QLatin1String("device"))
            out.serials << line.left(tab);
        else if (state == QLatin1String("unauthorized"))
            out.unauthorized << line;
    }
    return out;
}
