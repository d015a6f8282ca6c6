#pragma once
#include "device/device_states.h"

#include <QList>
#include <QString>
#include <QStringList>

// What one "adb devices" listing says.
struct DeviceListing {
    QStringList serials;      // devices in the state "device", in listing order
    QStringList unauthorized; // lines of devices still showing the USB-debugging prompt
    QStringList entries;      // every listed serial, whatever its state, in listing order
    QList<ListedEntry> listed; // every entry with its state, in listing order
};

// Parses the standard output of "adb devices": the first line is the header; every other line
// is "SERIAL<TAB>STATE". States other than "device" and "unauthorized" count as no device.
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
