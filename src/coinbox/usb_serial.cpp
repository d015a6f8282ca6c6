/*
 * Recognises the USB bridges of ESP32 boards by vendor and product number and moves their ports to
 * the front. system_usb_ids takes a snapshot of the identities and usb_id_of looks a port up in
 * it. order_serial_ports reaches identities only through its callback, so it needs no hardware.
 */
#include "coinbox/usb_serial.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QString esp_bridge_name(quint16 vendor, quint16 product)
{
    switch (vendor) {
    case 0x10C4: // Silicon Labs: CP2102/CP2102N/CP2104, CP2105, CP2108
        if (product == 0xEA60 || product == 0xEA70 || product == 0xEA71)
            return QStringLiteral("CP210x");
        break;
    case 0x1A86: // WCH: CH340, CH340K, CH341; CH9102 and CH343 on newer boards
        if (product == 0x7523 || product == 0x7522 || product == 0x5523)
            return QStringLiteral("CH340");
        if (product == 0x55D4 || product == 0x55D3)
            return QStringLiteral("CH9102");
        break;
    case 0x0403: // FTDI: FT232R, FT2232, FT4232, FT232H, FT231X
        if (product == 0x6001 || product == 0x6010 || product == 0x6011 || product == 0x6014 || product == 0x6015)
            return QStringLiteral("FTDI");
        break;
    case 0x303A: // Espressif's own USB (USB-Serial/JTAG of the S3/C3/C6, the S2's CDC)
        // Any product number counts under this vendor, unlike the cases above.
        return QStringLiteral("Espressif USB");
    default:
        break;
    }
    // A listed vendor with an unlisted product ends here as well, and its port is sorted with the
    // others.
    return {};
}

QList<PortChoice> order_serial_ports(const QStringList& ports,
                                     const std::function<std::optional<UsbSerialId>(const QString& port)>& usb_id)
{
    QList<PortChoice> bridges;
    QList<PortChoice> others;
    for (const QString& port : ports) {
        // Calling an empty std::function would throw; without a callback, each port counts as
        // having no identity.
        const std::optional<UsbSerialId> id = usb_id ? usb_id(port) : std::nullopt;
        const QString bridge = id ? esp_bridge_name(id->vendor, id->product) : QString();
        if (bridge.isEmpty()) {
            others << PortChoice{port, port, false};
            continue;
        }
        // A non-empty bridge name implies that `id` is set. With a blank description, COM5 on a
        // CH340 is labelled "COM5 — CH340".
        const QString description = id->description.trimmed().isEmpty() ? bridge : id->description.trimmed();
        bridges << PortChoice{port, port + QStringLiteral(" \u2014 ") + description, true};
    }
    return bridges + others;
}

QHash<QString, UsbSerialId> system_usb_ids()
{
    QHash<QString, UsbSerialId> ids;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        // Ports lacking either number stay out of the table, so a lookup reports them as absent.
        if (!info.hasVendorIdentifier() || !info.hasProductIdentifier())
            continue;
        const UsbSerialId id{info.vendorIdentifier(), info.productIdentifier(), info.description()};
        ids.insert(info.systemLocation(), id);
#ifdef Q_OS_WIN
        ids.insert(info.portName(), id); // the registry lists "COM5"; the location is "\\.\COM5"
#endif
    }
    return ids;
}

std::optional<UsbSerialId> usb_id_of(const QHash<QString, UsbSerialId>& ids, const QString& port)
{
    if (const auto it = ids.constFind(port); it != ids.constEnd())
        return *it;
    // "/tmp/x/ttyUSB0" is retried as "ttyUSB0", which matches nothing where the keys are full
    // paths; bare names are keys on Windows.
    if (const auto it = ids.constFind(QFileInfo(port).fileName()); it != ids.constEnd())
        return *it;
    return std::nullopt;
}
