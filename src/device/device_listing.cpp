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
        out.entries << line.left(tab);
        const QString state = line.mid(tab + 1).trimmed();
        out.listed.append({line.left(tab), state});
        if (state == QLatin1String("device"))
            out.serials << line.left(tab);
        else if (state == QLatin1String("unauthorized"))
            out.unauthorized << line;
    }
    return out;
}

QString pick_current_device(const DeviceListing& listing, const QString& current)
{
    if (!current.isEmpty() && listing.serials.contains(current))
        return current;
    return listing.serials.value(0);
}

bool needs_device_selector(const DeviceListing& listing)
{
    return listing.entries.size() > 1;
}

QList<ListingNotice> other_phone_notices(const DeviceListing& listing, const QString& current)
{
    QList<ListingNotice> out;
    if (!needs_device_selector(listing))
        return out;
    for (const QString& line : listing.unauthorized) {
        const QString serial = line.left(line.indexOf(QLatin1Char('\t')));
        out.append({serial, QStringLiteral("Phone %1 is waiting for USB debugging to be allowed").arg(serial)});
    }
    return out;
}

OtherPhones other_phones(const DeviceListing& listing, const QString& current)
{
    if (!needs_device_selector(listing))
        return {};
    QStringList others = listing.serials;
    others.removeAll(current);
    if (others.isEmpty())
        return {};
    if (others.size() == 1)
        return {1, QStringLiteral("Another phone is connected: %1 (working with %2)").arg(others.first(), current)};
    return {int(others.size()), QStringLiteral("%1 other phones are connected (working with %2)").arg(others.size()).arg(current)};
}
