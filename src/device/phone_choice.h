#pragma once
#include "device/device_listing.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Several phones on one computer: which listed entries are the same phone twice, and what the
// navigation bar's phone picker lists.

// The phone serial inside an mDNS transport name ("adb-R58N12ABCDE-vWgJpq._adb-tls-connect._tcp"
// -> "R58N12ABCDE"); empty for any other entry (an "ip:port" entry names no serial).
QString serial_in_wireless_name(const QString& entry);

// The entries listed as "device" that are a second road to a phone also listed as "device" over
// USB: a wireless entry whose phone serial (`phone_serials`: entry -> its `ro.serialno`, read
// from the phone; the mDNS name is used when no read is known) is the serial of a USB entry.
QStringList twin_entries(const DeviceListing& listing, const QHash<QString, QString>& phone_serials);

// The listing with those entries taken out, so that every phone is listed once, by USB.
DeviceListing without_entries(const DeviceListing& listing, const QStringList& dropped);

// How lists of phones name one: "{model} ({serial}) on {port}" ("Pixel 7 (R58N12ABCDE) on
// Port 1-1.2"); the serial alone without a model, nothing about the port without a label. The
// serial shown is adb's, also for a phone whose serial is shared: its port tells it apart.
QString phone_label(const QString& model, const QString& name, const QString& port);

// One entry of the phone picker.
struct PickerEntry {
    QString serial; // the entry's name (Phone)
    QString text;   // phone_label, a not-ready entry followed by " \u2014 {state}"
    bool ready = false; // listed as "device": can be chosen
    bool operator==(const PickerEntry&) const = default;
};

// Every listed entry in listing order; `models`: entry -> `ro.product.model` where it was read.
QList<PickerEntry> picker_entries(const DeviceListing& listing, const QHash<QString, QString>& models);
