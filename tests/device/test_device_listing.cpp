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

    // The phone worked with stays while it is usable, whatever comes before it in the listing.
    void current_device_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("selector");
        const QString head = QStringLiteral("List of devices attached\n");
        QTest::newRow("none yet") << head + "B\tdevice\nA\tdevice\n" << "" << "B" << true;
        QTest::newRow("kept behind a newer one") << head + "A\tdevice\nB\tdevice\n" << "B" << "B" << true;
        QTest::newRow("gone: the first") << head + "A\tdevice\nC\tdevice\n" << "B" << "A" << true;
        QTest::newRow("now unauthorized: the first usable") << head + "A\tdevice\nB\tunauthorized\n" << "B" << "A" << true;
        QTest::newRow("one phone") << head + "A\tdevice\n" << "A" << "A" << false;
        QTest::newRow("one phone, an offline entry") << head + "A\tdevice\nB\toffline\n" << "A" << "A" << true;
        QTest::newRow("nothing usable") << head + "B\tunauthorized\n" << "A" << "" << false;
    }
    void current_device()
    {
        QFETCH(QString, listing);
        QFETCH(QString, current);
        const DeviceListing l = parse_device_listing(listing);
        QTEST(pick_current_device(l, current), "picked");
        QTEST(needs_device_selector(l), "selector");
    }

    void notices_about_other_phones()
    {
        const DeviceListing two = parse_device_listing(fixture("adb-devices.two-devices.txt"));
        QVERIFY(other_phone_notices(two, "R58N12ABCDE").isEmpty());
        const OtherPhones one = other_phones(two, "R58N12ABCDE");
        QCOMPARE(one.count, 1);
        QCOMPARE(one.text, QString("Another phone is connected: f3a1c2d9 (working with R58N12ABCDE)"));
        // Several others make one line, whose count (not text) stays the same across a switch.
        const DeviceListing three = parse_device_listing("List of devices attached\nA\tdevice\nB\tdevice\nC\tdevice\n");
        QCOMPARE(other_phones(three, "A").text, QString("2 other phones are connected (working with A)"));
        QCOMPARE(other_phones(three, "B").count, other_phones(three, "A").count);
        QCOMPARE(other_phones(parse_device_listing(fixture("adb-devices.one-device.txt")), "28141FDH2000AB").count, 0);

        const DeviceListing waiting = parse_device_listing("List of devices attached\nA\tdevice\nB\tunauthorized\nC\toffline\n");
        const QList<ListingNotice> w = other_phone_notices(waiting, "A");
        QCOMPARE(w.size(), 1);
        QCOMPARE(w[0].text, QString("Phone B is waiting for USB debugging to be allowed"));

        QVERIFY(other_phone_notices(parse_device_listing(fixture("adb-devices.one-device.txt")), "28141FDH2000AB").isEmpty());
    }
};

QTEST_MAIN(TestDeviceListing)
#include "test_device_listing.moc"
