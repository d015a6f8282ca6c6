// The device listing as real bridge clients print it.
#include "bridge/process_runner.h"
#include "device/device_listing.h"

#include <QFile>
#include <QTest>

namespace {
QString fixture(const QString& name)
{
    QFile f(QStringLiteral(BRENVO_FIXTURES_DIR "/android/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}
} // namespace

class TestDeviceListing : public QObject {
    Q_OBJECT
private slots:
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<int>("unauthorized");
        QTest::newRow("none") << "adb-devices.no-device.txt" << QStringList{} << 0;
        QTest::newRow("server cold") << "adb-devices.no-device.server-cold.txt" << QStringList{} << 0;
        QTest::newRow("one") << "adb-devices.one-device.txt" << QStringList{"28141FDH2000AB"} << 0;
        QTest::newRow("two, listing order") << "adb-devices.two-devices.txt" << QStringList{"R58N12ABCDE", "f3a1c2d9"} << 0;
        QTest::newRow("unauthorized") << "adb-devices.unauthorized.txt" << QStringList{} << 1;
        QTest::newRow("offline") << "adb-devices.offline.txt" << QStringList{} << 0;
        QTest::newRow("authorizing") << "adb-devices.authorizing.txt" << QStringList{} << 0;
        QTest::newRow("no permissions, state with spaces") << "adb-devices.no-permissions.linux.txt" << QStringList{} << 0;
        QTest::newRow("recovery and sideload") << "adb-devices.recovery-and-sideload.txt" << QStringList{} << 0;
        QTest::newRow("windows host CRLF") << "adb-devices.one-device.windows-host.txt" << QStringList{"28141FDH2000AB"} << 0;
    }
    void fixtures()
    {
        QFETCH(QString, file);
        const QString raw = fixture(file);
        // The runner normalises line ends; the parser copes with stray CRs as well.
        for (const QString& text : {raw, normalize_line_ends(raw)}) {
            const DeviceListing l = parse_device_listing(text);
            QTEST(l.serials, "serials");
            QTEST(int(l.unauthorized.size()), "unauthorized");
        }
    }

    void header_only_and_empty()
    {
        QVERIFY(parse_device_listing("").serials.isEmpty());
        QVERIFY(parse_device_listing("List of devices attached\n\n").serials.isEmpty());
        // A first line that is not the header is still dropped: it is never a device.
        QCOMPARE(parse_device_listing("List of devices attached\nA\tdevice\nB\tunauthorized\nC\tdevice\n").serials,
                 (QStringList{"A", "C"}));
    }
};

QTEST_MAIN(TestDeviceListing)
#include "test_device_listing.moc"
