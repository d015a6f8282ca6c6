/*
 * Turns the text of an adb listing into a DeviceListing and answers questions about it: which
 * phone to work with, what to tell about the others, and which entry an earlier one has become.
 * parse_device_listing comes first, because it gives entries with the same serial distinct names,
 * and the other functions compare or report those names. No state is kept here between calls;
 * shared_serial_warnings writes its memory into the set its caller passes.
 */
#include "device/device_listing.h"
#include "bridge/phone.h"

#include <QHash>
#include <optional>

namespace {
// The fields adb appends to an entry of the long listing, in this order.
bool is_listing_field(const QString& word)
{
    for (const char* key : {"usb:", "product:", "model:", "device:", "transport_id:"})
        if (word.startsWith(QLatin1String(key)))
            return true;
    return false;
}

// One line of either listing; absent for a line that names no entry.
std::optional<ListedEntry> parse_listing_line(QString line)
{
    // Splitting at the line feed leaves the carriage return of a CRLF ending on the line.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    ListedEntry e;
    // A tab marks the short form, where everything before it is the serial and no connection
    // fields follow.
    const qsizetype tab = line.indexOf(QLatin1Char('\t'));
    if (tab >= 0) {
        e.serial = line.left(tab);
        e.state = line.mid(tab + 1).trimmed();
        return e;
    }
    // The long form: the fields are peeled off the end, so that a state with spaces stays whole.
    QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return std::nullopt;
    e.serial = words.takeFirst();
    // Stops at the first word from the end that is no field, and leaves at least one word for the
    // state. "S1 no permissions usb:1-2 transport_id:4" gives up the id 4, then the port 1-2, and
    // "no permissions" remains. Fields other than these two are dropped.
    while (words.size() > 1 && is_listing_field(words.last())) {
        const QString field = words.takeLast();
        if (field.startsWith(QLatin1String("usb:")))
            e.usb = field.mid(4);
        else if (field.startsWith(QLatin1String("transport_id:")))
            e.transport_id = field.mid(13);
    }
    e.state = words.join(QLatin1Char(' '));
    return e;
}
} // namespace

DeviceListing parse_device_listing(const QString& stdout_text)
{
    DeviceListing out;
    // Empty output still splits into one empty string, which is then removed as if it were the
    // header, so the result is an empty listing.
    QStringList lines = stdout_text.trimmed().split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.removeFirst();
    QList<ListedEntry> listed;
    // The serials are counted over the whole listing before any entry is named, since the first of
    // two equal serials must already get its distinguishing name.
    QHash<QString, int> reported;
    for (const QString& line : std::as_const(lines)) {
        if (const std::optional<ListedEntry> e = parse_listing_line(line)) {
            listed << *e;
            ++reported[e->serial];
        }
    }
    for (ListedEntry e : std::as_const(listed)) {
        const bool shared = reported.value(e.serial) > 1;
        if (shared && !out.shared_serials.contains(e.serial))
            out.shared_serials << e.serial;
        // From here on e.serial holds the entry's name, for example "S #3" for a shared "S".
        // shared_serials needs the bare serial, so it is filled before this step.
        e.serial = phone_name(e.serial, e.transport_id, shared);
        out.entries << e.serial;
        out.listed << e;
        if (e.state == QLatin1String("device"))
            out.serials << e.serial;
        else if (e.state == QLatin1String("unauthorized"))
            out.unauthorized << e.serial + QLatin1Char('\t') + e.state;
    }
    return out;
}

QString pick_current_device(const DeviceListing& listing, const QString& current)
{
    if (!current.isEmpty() && listing.serials.contains(current))
        return current;
    // value(0) gives an empty string for an empty list, which means no usable phone.
    return listing.serials.value(0);
}

bool needs_device_selector(const DeviceListing& listing)
{
    return listing.entries.size() > 1;
}

QList<ListingNotice> other_phone_notices(const DeviceListing& listing, const QString& /*current*/)
{
    QList<ListingNotice> out;
    if (!needs_device_selector(listing))
        return out;
    for (const QString& line : listing.unauthorized) {
        // The unauthorized lines hold name, tab and state, so the name is what precedes the tab.
        const QString serial = line.left(line.indexOf(QLatin1Char('\t')));
        out.append({serial, QStringLiteral("Phone %1 is waiting for USB debugging to be allowed").arg(serial)});
    }
    return out;
}

OtherPhones other_phones(const DeviceListing& listing, const QString& current)
{
    if (!needs_device_selector(listing))
        return {};
    // Starts from the usable phones, so one usable and one offline entry pass the check above but
    // leave nothing to report once current is removed.
    QStringList others = listing.serials;
    others.removeAll(current);
    if (others.isEmpty())
        return {};
    if (others.size() == 1)
        return {1, QStringLiteral("Another phone is connected: %1 (working with %2)").arg(others.first(), current)};
    return {int(others.size()), QStringLiteral("%1 other phones are connected (working with %2)").arg(others.size()).arg(current)};
}

QStringList ready_transport_ids(const DeviceListing& listing)
{
    QStringList out;
    for (const ListedEntry& e : listing.listed)
        if (e.state == QLatin1String("device") && !e.transport_id.isEmpty())
            out << e.transport_id;
    return out;
}

QString same_connection(const QList<ListedEntry>& now, const ListedEntry& was)
{
    // Entries of the short listing have no transport id. Without this test an empty id would match
    // the first of them in the state "device" and rename the phone to it.
    if (!was.transport_id.isEmpty())
        for (const ListedEntry& e : now)
            if (e.transport_id == was.transport_id && e.state == QLatin1String("device"))
                return e.serial;
    return was.serial;
}

// Tries the unchanged connection first, then the name, then the port together with the bare
// serial. If "S #3" on port 1-2 is plugged in again and listed as "S #7" on 1-2, the port and the
// serial "S" find it. When nothing fits, the old name comes back, so a caller can't take the
// result as proof that the phone is listed.
QString replugged_entry(const QList<ListedEntry>& now, const ListedEntry& was)
{
    const QString same = same_connection(now, was);
    if (same != was.serial)
        return same;
    const QString serial = Phone(was.serial).adb_serial();
    for (const ListedEntry& e : now) {
        if (e.state != QLatin1String("device"))
            continue;
        if (e.serial == was.serial)
            return e.serial;
        if (!was.usb.isEmpty() && e.usb == was.usb && Phone(e.serial).adb_serial() == serial)
            return e.serial;
    }
    return was.serial;
}

QStringList shared_serial_warnings(const DeviceListing& listing, QSet<QString>& warned)
{
    QStringList out;
    for (const QString& serial : listing.shared_serials) {
        if (warned.contains(serial))
            continue;
        // The serial is recorded as its warning is made, so a second call with the same set
        // returns nothing for it.
        warned.insert(serial);
        out << QStringLiteral("Several phones report the serial %1: they are told apart by their USB port").arg(serial);
    }
    return out;
}
