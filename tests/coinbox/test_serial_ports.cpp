// Listing serial ports from a device folder per system, and the Windows fallback probe.
#include "coinbox/serial_ports.h"
#include "coinbox/usb_serial.h"
#include "operations/esptool_commands.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

namespace {
// Opening for writing is what creates each file. The files stay empty, as the listings tested with
// them go by name.
void touch(const QString& dir, const QStringList& names)
{
    for (const QString& n : names) {
        QFile f(QDir(dir).filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

// Drops the folder part, since the temporary folder's path differs from run to run and could not
// be written into an expected list.
QStringList names(const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        out << QFileInfo(p).fileName();
    return out;
}

// The listing order is the folder's own; only the grouping by pattern is fixed.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}
} // namespace

class TestSerialPorts : public QObject {
    Q_OBJECT
private slots:
    // Eight names go in and four come out: both ttyUSB, ttyACM0 and the one ttyS the callback
    // accepts. tty0, ttyAMA0 and console fit no group.
    void linux_lists_usb_and_acm_then_usable_ttyS()
    {
        QTemporaryDir dev;
        touch(dev.path(), {"ttyS1", "ttyACM0", "ttyUSB1", "ttyS0", "ttyUSB0", "tty0", "ttyAMA0", "console"});
        const QStringList ports = names(linux_serial_ports(dev.path(), [](const QString& p) {
            return p.endsWith("ttyS0"); // the only ttyS the user may read and write
        }));
        QCOMPARE(ports.size(), 4);
        QCOMPARE(sorted(ports.mid(0, 2)), (QStringList{"ttyUSB0", "ttyUSB1"}));
        QCOMPARE(ports.mid(2), (QStringList{"ttyACM0", "ttyS0"}));
        // With everything refused three ports remain, so the callback is a filter on ttyS names
        // and not on USB or ACM ones.
        QCOMPARE(linux_serial_ports(dev.path(), [](const QString&) { return false; }).size(), 3);
    }

    void mac_keeps_pattern_order_and_both_forms_of_a_device()
    {
        QTemporaryDir dev;
        touch(dev.path(), {"cu.usbserial-10", "tty.usbserial-10", "cu.SLAB_USBtoUART", "tty.SLAB_USBtoUART",
                           "tty.wchusbserial1420", "tty.usbmodem101", "tty.Bluetooth-Incoming-Port", "ttys000"});
        // Each expected name is alone in its group, so the whole order can be compared without
        // sorting. The Bluetooth port and ttys000 must be missing.
        QCOMPARE(names(mac_serial_ports(dev.path())),
                 (QStringList{"tty.usbserial-10", "tty.usbmodem101", "tty.wchusbserial1420", "cu.usbserial-10",
                              "tty.SLAB_USBtoUART", "cu.SLAB_USBtoUART"}));
    }

    void mac_lists_a_name_matching_two_patterns_once()
    {
        QTemporaryDir dev;
        // "tty.SLAB*" and no other pattern; "tty.usbserial*" does not match "tty.SLAB..." either.
        touch(dev.path(), {"tty.usbserial-SLAB"});
        QCOMPARE(names(mac_serial_ports(dev.path())), QStringList{"tty.usbserial-SLAB"});
    }

    void windows_registry_first_then_the_com_probe()
    {
        int probes = 0;
        // Counts its calls, so the test sees whether a probe ran and how far it went.
        const auto opens = [&probes](const QString& name) {
            ++probes;
            return name == "COM3" || name == "COM19" || name == "COM20";
        };
        QCOMPARE(windows_serial_ports(QStringList{"COM5", "COM4"}, opens), (QStringList{"COM5", "COM4"}));
        QCOMPARE(probes, 0);
        // Without a registry list the ports are tried one by one. Nineteen calls reach COM19 and
        // stop before COM20, which would have opened too.
        QCOMPARE(windows_serial_ports(std::nullopt, opens), (QStringList{"COM3", "COM19"}));
        QCOMPARE(probes, 19);
        // An empty list is an answer, unlike nullopt: had it led to a probe, COM3 and COM19 would
        // be returned here.
        QCOMPARE(windows_serial_ports(QStringList{}, opens), QStringList{}); // key there, no ports
    }

    void board_bridges_come_first_data()
    {
        QTest::addColumn<QStringList>("ports");  // in scan order
        QTest::addColumn<QStringList>("labels"); // what the box lists, in order
        const QString dash = QStringLiteral(" \u2014 ");
        // ttyUSB3 moves from last to first because its ids are a known bridge's. The modem has ids
        // too, but not a bridge's, so it keeps its place and a bare label.
        QTest::newRow("laptop: serial, modem, then the board")
            << QStringList{"/dev/ttyS0", "/dev/ttyACM0", "/dev/ttyUSB3"}
            << QStringList{"/dev/ttyUSB3" + dash + "CP2102 USB to UART Bridge Controller", "/dev/ttyS0", "/dev/ttyACM0"};
        // ttyUSB1 has an empty description and ttyUSB2 only blanks, so both show the bridge name
        // found from their ids. ttyUSB0 is scanned first but listed last, as its ids are no
        // bridge's.
        QTest::newRow("two bridges keep their order, no description given")
            << QStringList{"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyUSB2", "/dev/ttyACM1"}
            << QStringList{"/dev/ttyUSB1" + dash + "CH340", "/dev/ttyUSB2" + dash + "FTDI", "/dev/ttyACM1" + dash + "Espressif USB",
                           "/dev/ttyUSB0"};
        QTest::newRow("Windows names") << QStringList{"COM1", "COM7"}
                                       << QStringList{"COM7" + dash + "USB-SERIAL CH340", "COM1"};
        QTest::newRow("no bridge: the order as scanned") << QStringList{"/dev/ttyS1", "/dev/ttyUSB0"}
                                                         << QStringList{"/dev/ttyS1", "/dev/ttyUSB0"};
    }
    void board_bridges_come_first()
    {
        QFETCH(QStringList, ports);
        QFETCH(QStringList, labels);
        // What the system would say; the seam keys ids by port name, as the demo and tests do.
        const QHash<QString, UsbSerialId> ids{
            {"ttyUSB3", {0x10C4, 0xEA60, "CP2102 USB to UART Bridge Controller"}},
            {"ttyUSB1", {0x1A86, 0x7523, ""}},
            {"ttyUSB2", {0x0403, 0x6001, "  "}},
            {"ttyACM1", {0x303A, 0x1001, ""}},
            {"ttyUSB0", {0x2341, 0x0043, "Arduino Uno"}}, // a USB device, but no ESP32 bridge
            {"ttyACM0", {0x8087, 0x0aaa, "Intel modem"}},
            {"COM7", {0x1A86, 0x7523, "USB-SERIAL CH340"}},
        };
        // The Linux ports are full paths while the ids are keyed by bare name, so this relies on
        // the lookup by name that bridge_ids() checks.
        const QList<PortChoice> choices = order_serial_ports(ports, [&](const QString& p) { return usb_id_of(ids, p); });
        QStringList shown;
        for (const PortChoice& c : choices) {
            shown << c.label;
            // The tool is handed the port's name alone, whatever the box shows.
            QCOMPARE(port_from_text(c.label).value(), c.port);
            QVERIFY(ports.contains(c.port));
        }
        QCOMPARE(shown, labels);
    }

    void bridge_ids()
    {
        QCOMPARE(esp_bridge_name(0x10C4, 0xEA60), QString("CP210x"));
        QCOMPARE(esp_bridge_name(0x1A86, 0x55D4), QString("CH9102"));
        QCOMPARE(esp_bridge_name(0x1A86, 0x7523), QString("CH340"));
        QCOMPARE(esp_bridge_name(0x0403, 0x6015), QString("FTDI"));
        QCOMPARE(esp_bridge_name(0x303A, 0x1001), QString("Espressif USB"));
        // The vendor alone does not make a bridge: 0x10C4 is accepted above with 0xEA60 and gives
        // an empty name here.
        QCOMPARE(esp_bridge_name(0x10C4, 0x8A2A), QString()); // a Silicon Labs Zigbee stick
        QCOMPARE(esp_bridge_name(0x0403, 0x0000), QString());
        // By path first, then by name.
        const QHash<QString, UsbSerialId> ids{{"/dev/ttyUSB0", {1, 2, "path"}}, {"ttyUSB0", {3, 4, "name"}}};
        // Both keys fit this path and the full path wins. Under /other only the name fits, and
        // with neither key the result is empty and must be tested before use.
        QCOMPARE(usb_id_of(ids, "/dev/ttyUSB0")->description, QString("path"));
        QCOMPARE(usb_id_of(ids, "/other/ttyUSB0")->description, QString("name"));
        QVERIFY(!usb_id_of(ids, "/dev/ttyUSB9"));
    }

    void scan_fails_on_a_missing_device_folder()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, scan_serial_ports("Linux", "/nonexistent/dev"));
        QTemporaryDir dev;
        touch(dev.path(), {"ttyUSB0", "cu.usbmodem1"});
        // One folder holds a Linux and a macOS name, so it is the system name passed in, not the
        // machine running the test, that decides which is found.
        QCOMPARE(names(scan_serial_ports("Linux", dev.path())), QStringList{"ttyUSB0"});
        QCOMPARE(names(scan_serial_ports("Darwin", dev.path())), QStringList{"cu.usbmodem1"});
    }
};

QTEST_GUILESS_MAIN(TestSerialPorts)
#include "test_serial_ports.moc"
