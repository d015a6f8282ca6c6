// Listing serial ports from a device folder per system, and the Windows fallback probe.
#include "coinbox/serial_ports.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

namespace {
void touch(const QString& dir, const QStringList& names)
{
    for (const QString& n : names) {
        QFile f(QDir(dir).filePath(n));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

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
        QCOMPARE(linux_serial_ports(dev.path(), [](const QString&) { return false; }).size(), 3);
    }

    void mac_keeps_pattern_order_and_both_forms_of_a_device()
    {
        QTemporaryDir dev;
        touch(dev.path(), {"cu.usbserial-10", "tty.usbserial-10", "cu.SLAB_USBtoUART", "tty.SLAB_USBtoUART",
                           "tty.wchusbserial1420", "tty.usbmodem101", "tty.Bluetooth-Incoming-Port", "ttys000"});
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
        const auto opens = [&probes](const QString& name) {
            ++probes;
            return name == "COM3" || name == "COM19" || name == "COM20";
        };
        QCOMPARE(windows_serial_ports(QStringList{"COM5", "COM4"}, opens), (QStringList{"COM5", "COM4"}));
        QCOMPARE(probes, 0);
        QCOMPARE(windows_serial_ports(std::nullopt, opens), (QStringList{"COM3", "COM19"}));
        QCOMPARE(probes, 19);
        QCOMPARE(windows_serial_ports(QStringList{}, opens), QStringList{}); // key there, no ports
    }

    void scan_fails_on_a_missing_device_folder()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, scan_serial_ports("Linux", "/nonexistent/dev"));
        QTemporaryDir dev;
        touch(dev.path(), {"ttyUSB0", "cu.usbmodem1"});
        QCOMPARE(names(scan_serial_ports("Linux", dev.path())), QStringList{"ttyUSB0"});
        QCOMPARE(names(scan_serial_ports("Darwin", dev.path())), QStringList{"cu.usbmodem1"});
    }
};

QTEST_GUILESS_MAIN(TestSerialPorts)
#include "test_serial_ports.moc"
