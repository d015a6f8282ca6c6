/*
 * Finds phones listed twice and labels the entries for display. A wireless entry is a twin when
 * its phone's serial, taken from phone_serials or else from the entry's mDNS name, is also listed
 * over USB. without_entries copies a listing minus the names it is given, such as those twins.
 * picker_entries drops nothing itself, so twins must be removed before it is called.
 */
#include "device/phone_choice.h"
#include "device/device_states.h"
#include "bridge/phone.h"

QString serial_in_wireless_name(const QString& entry)
{
    // adb names an mDNS transport "adb-{serial}-{instance}._adb-tls-connect._tcp" (or "._adb._tcp").
    if (!entry.startsWith(QLatin1String("adb-")) || !entry.contains(QLatin1String("._adb")))
        return {};
    const QString service = entry.left(entry.indexOf(QLatin1Char('.')));
    // The last dash is used because a serial may contain dashes: "adb-AB-12-xyz" has it at index
    // 9, and the five characters from index 4 give "AB-12". An index of 4 or less means there is
    // no serial between the dashes.
    const qsizetype last_dash = service.lastIndexOf(QLatin1Char('-'));
    if (last_dash <= 4)
        return {};
    return service.mid(4, last_dash - 4);
}

QStringList twin_entries(const DeviceListing& listing, const QHash<QString, QString>& phone_serials)
{
    QStringList usb;
    for (const QString& s : listing.serials)
        if (!is_wireless_serial(s))
            usb << s;
    QStringList out;
    for (const QString& s : listing.serials) {
        if (!is_wireless_serial(s))
            continue;
        QString phone = phone_serials.value(s);
        if (phone.isEmpty())
            phone = serial_in_wireless_name(s);
        // A wireless entry whose serial is unknown is not taken for a twin and stays listed.
        if (!phone.isEmpty() && usb.contains(phone))
            out << s;
    }
    return out;
}

DeviceListing without_entries(const DeviceListing& listing, const QStringList& dropped)
{
    if (dropped.isEmpty())
        return listing;
    DeviceListing out;
    out.shared_serials = listing.shared_serials;
    for (const QString& s : listing.serials)
        if (!dropped.contains(s))
            out.serials << s;
    // These lines carry the serial before a tab; without a tab, left(-1) yields the whole line,
    // which is then compared as the serial.
    for (const QString& line : listing.unauthorized)
        if (!dropped.contains(line.left(line.indexOf(QLatin1Char('\t')))))
            out.unauthorized << line;
    for (const QString& s : listing.entries)
        if (!dropped.contains(s))
            out.entries << s;
    for (const ListedEntry& e : listing.listed)
        if (!dropped.contains(e.serial))
            out.listed << e;
    return out;
}

QString phone_label(const QString& model, const QString& name, const QString& port)
{
    const QString serial = Phone(name).adb_serial();
    const QString text = model.isEmpty() ? serial : QStringLiteral("%1 (%2)").arg(model, serial);
    return port.isEmpty() ? text : QStringLiteral("%1 on %2").arg(text, port);
}

QList<PickerEntry> picker_entries(const DeviceListing& listing, const QHash<QString, QString>& models)
{
    QList<PickerEntry> out;
    for (const ListedEntry& e : listing.listed) {
        QString text = phone_label(models.value(e.serial), e.serial, port_label(e));
        // Entries in another state stay in the list, with the state added to their text and the
        // ready flag false.
        const bool ready = e.state == QLatin1String("device");
        if (!ready)
            text += QStringLiteral(" \u2014 ") + e.state;
        out.append({e.serial, text, ready});
    }
    return out;
}
