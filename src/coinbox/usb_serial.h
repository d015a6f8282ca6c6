#pragma once
// Which serial ports belong to the USB-serial bridges ESP32 boards carry, so that the board's
// port comes first among a laptop's many (ttyS*, Bluetooth, modems).
#include "app/settings.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// "CP210x", "CH340", "CH9102", "FTDI" or "Espressif USB" for the bridges found on ESP32 boards;
// empty for any other device.
QString esp_bridge_name(quint16 vendor, quint16 product);

struct PortChoice {
    QString port;  // the name handed to the tool ("/dev/ttyUSB0", "COM5")
    QString label; // what the port box shows: "/dev/ttyUSB0 — CP2102 USB to UART Bridge Controller"
    bool board_bridge = false;
};

// The ports of known bridges first, each labelled with its description (the bridge's name when
// the system gives none), then the rest as they came. Both groups keep the order of `ports`.
// `usb_id` gives a port's USB identity, absent for ports that have none.
QList<PortChoice> order_serial_ports(const QStringList& ports,
                                     const std::function<std::optional<UsbSerialId>(const QString& port)>& usb_id);

// The USB identities of this computer's serial ports (Qt Serial Port), keyed by device path
// ("/dev/ttyUSB0") and, on Windows, by port name ("COM5"). A simulated port elsewhere never
// takes the identity of a real one of the same name.
QHash<QString, UsbSerialId> system_usb_ids();

// A port's identity in `ids`: by its path first, then by its name (the last path component).
std::optional<UsbSerialId> usb_id_of(const QHash<QString, UsbSerialId>& ids, const QString& port);
