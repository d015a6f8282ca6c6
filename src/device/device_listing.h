#pragma once
#include <QString>
#include <QStringList>

// What one "adb devices" listing says.
struct DeviceListing {
    QStringList serials;      // devices in the state "device", in listing order
    QStringList unauthorized; // lines of devices still showing the USB-debugging prompt
};

// Parses the standard output of "adb devices": the first line is the header; every other line
// is "SERIAL<TAB>STATE". States other than "device" and "unauthorized" count as no device.
DeviceListing parse_device_listing(const QString& stdout_text);
