#pragma once
#include "device/device_states.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What one "adb devices -l" listing says. Entries are named as ListedEntry::serial says: by their
// serial, or by serial and transport id where several entries report one serial.
struct DeviceListing {
    QStringList serials;      // names of the devices in the state "device", in listing order
    QStringList unauthorized; // "{name}<TAB>unauthorized" of devices still showing the prompt
    QStringList entries;      // every listed name, whatever its state, in listing order
    QList<ListedEntry> listed; // every entry with its state, in listing order
    QStringList shared_serials; // serials reported by more than one entry
};

// Parses the standard output of "adb devices -l" (or of the short "adb devices"): the first line
// is the header; every other line is "SERIAL<TAB>STATE" (short) or the serial padded to 22
// columns, a space, the state (which may hold spaces: "no permissions (...); see [...]"), then
// "key:value" fields: usb:, product:, model:, device:, transport_id: (long). States other than
// "device" and "unauthorized" count as no device.
DeviceListing parse_device_listing(const QString& stdout_text);

// The phone to work with: `current` while it is still listed as usable, else the first usable
// one (empty when there is none).
QString pick_current_device(const DeviceListing& listing, const QString& current);

// With more than one entry listed, adb refuses every phone command that names no serial
// ("more than one device/emulator", tests/fixtures/android/adb-reboot.two-devices.stderr.txt),
// whatever the state of the other entries.
bool needs_device_selector(const DeviceListing& listing);

// One warning about a listed entry other than the phone worked with.
struct ListingNotice {
    QString serial;
    QString text;
};
// "Phone ... is waiting for USB debugging to be allowed" for phones still showing the prompt;
// nothing with one entry listed.
QList<ListingNotice> other_phone_notices(const DeviceListing& listing, const QString& current);

// The usable phones listed besides the one worked with, told in one line: "Another phone is
// connected: {serial} (working with {current})" for one, "{n} other phones are connected (working
// with {current})" for more; no text with none or with one entry listed. The count, not the
// text, says when the line is due again: a switch of phone changes the text only.
struct OtherPhones {
    int count = 0;
    QString text;
};
OtherPhones other_phones(const DeviceListing& listing, const QString& current);

// The transport ids of the entries listed as "device".
QStringList ready_transport_ids(const DeviceListing& listing);

// The name the entry `was` (from an earlier listing) goes by in `now` while its connection
// stays: a second phone with its serial arriving or leaving renames it ("S" <-> "S #3") without
// a new connection. `was.serial` when its transport is not listed as "device".
QString same_connection(const QList<ListedEntry>& now, const ListedEntry& was);

// The same, and besides: the phone `was` named, back in the listing after it was plugged in
// again, by its serial or, for a serial that is shared, into the same USB port (where it gets a
// new transport id). A list of phones keeps its row for it.
QString replugged_entry(const QList<ListedEntry>& now, const ListedEntry& was);

// The "Several phones report the serial ..." warnings due for `listing`; `warned` keeps the
// serials already warned of (once per run each).
QStringList shared_serial_warnings(const DeviceListing& listing, QSet<QString>& warned);
