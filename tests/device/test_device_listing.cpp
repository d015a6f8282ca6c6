// The device listing as real bridge clients print it.
#include "bridge/process_runner.h"
#include "device/device_listing.h"
#include "device/device_states.h"

#include <QFile>
#include <QTest>

namespace {
// A missing file ends the whole run. Many rows expect no phones, and an empty text returned in its
// place would let them pass.
QString fixture(const QString& name)
{
    // Opened without the Text flag, so carriage returns in the Windows fixtures reach the parser
    // unchanged.
    QFile f(QStringLiteral(BRENVO_FIXTURES_DIR "/android/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}
} // namespace

class TestDeviceListing : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls fixtures() once for each row made here. "serials" holds the phones ready for
    // use, in listing order, and "unauthorized" is only a count.
    void fixtures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<int>("unauthorized");
        QTest::newRow("none") << "adb-devices.no-device.txt" << QStringList{} << 0;
        QTest::newRow("server cold") << "adb-devices.no-device.server-cold.txt" << QStringList{} << 0;
        QTest::newRow("one") << "adb-devices.one-device.txt" << QStringList{"28141FDH2000AB"} << 0;
        QTest::newRow("two, listing order") << "adb-devices.two-devices.txt" << QStringList{"R58N12ABCDE", "f3a1c2d9"} << 0;
        // A phone that has not allowed debugging is left out of the serials but counted apart. The
        // offline and authorizing rows below appear in neither.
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
            // QTEST reads the column by the type of this value, so the size is cast to the int the
            // column was declared with.
            QTEST(int(l.unauthorized.size()), "unauthorized");
        }
    }

    // The long listing: each entry's name, state and port label, "|" apart.
    void long_listing_data()
    {
        // "entries" covers every phone listed, in any state, while "ready" has just the ones in
        // the state "device". A row can therefore have entries and nothing ready.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QStringList>("ready");
        QTest::newRow("one phone on a Linux port") << fixture("adb-devices-l.one-device.linux.txt")
                                                   << QStringList{"28141FDH2000AB|device|Port 3-2"} << QStringList{"28141FDH2000AB"};
        // The network address gets the label Wi-Fi in place of a port. The unauthorized phone
        // keeps its entry and port but is not ready.
        QTest::newRow("USB, unauthorized, Wi-Fi")
            << fixture("adb-devices-l.mixed.linux.txt")
            << QStringList{"R58N12ABCDE|device|Port 1-1.2", "f3a1c2d9|unauthorized|Port 1-1.4", "192.168.1.23:5555|device|Wi-Fi"}
            << QStringList{"R58N12ABCDE", "192.168.1.23:5555"};
        // The state keeps its spaces and its bracketed link; the fields after it are still read.
        QTest::newRow("no permissions, offline, connecting")
            << fixture("adb-devices-l.other-states.linux.handwritten.txt")
            << QStringList{"R58N12ABCDE|no permissions (missing udev rules? user is in the plugdev group); see "
                           "[http://developer.android.com/tools/device.html]|Port 1-1",
                           "f3a1c2d9|offline|Port 1-2", "192.168.1.23:5555|connecting|Wi-Fi",
                           "adb-R58N12ABCDE-vWgJpq._adb-tls-connect._tcp|offline|Wi-Fi"}
            << QStringList{};
        // With no port path to show, the label is made from the transport id. The macOS row below
        // has transport_id:2 and reads "USB #2"; its location number is not used.
        QTest::newRow("Windows: no usb field, CRLF") << fixture("adb-devices-l.one-device.windows-host.txt")
                                                     << QStringList{"28141FDH2000AB|device|USB #1"} << QStringList{"28141FDH2000AB"};
        // macOS prints a location number where Linux prints the port's path.
        QTest::newRow("macOS location number")
            << "List of devices attached\n28141FDH2000AB         device usb:336592896X product:panther model:Pixel_7 device:panther transport_id:2\n\n"
            << QStringList{"28141FDH2000AB|device|USB #2"} << QStringList{"28141FDH2000AB"};
        // Two phones that report one serial are two entries, each named by its connection.
        QTest::newRow("one serial, two phones")
            << fixture("adb-devices-l.shared-serial.linux.handwritten.txt")
            << QStringList{"0123456789ABCDEF #7|device|Port 1-1.4.2", "0123456789ABCDEF #9|device|Port 1-1.4.3", "R58N12ABCDE|device|Port 1-1.1"}
            << QStringList{"0123456789ABCDEF #7", "0123456789ABCDEF #9", "R58N12ABCDE"};
        // The short listing has no fields after the state, so the port label is empty and each
        // entry ends in a bare bar.
        QTest::newRow("the short listing: no ports") << fixture("adb-devices.two-devices.txt")
                                                     << QStringList{"R58N12ABCDE|device|", "f3a1c2d9|device|"}
                                                     << QStringList{"R58N12ABCDE", "f3a1c2d9"};
    }
    void long_listing()
    {
        QFETCH(QString, text);
        for (const QString& t : {text, normalize_line_ends(text)}) {
            const DeviceListing l = parse_device_listing(t);
            QStringList entries;
            // Joining the three parts lets one list comparison check name, state and label
            // together, and the order of the phones as well.
            for (const ListedEntry& e : l.listed)
                entries << QStringList{e.serial, e.state, port_label(e)}.join(QLatin1Char('|'));
            QTEST(entries, "entries");
            QTEST(l.serials, "ready");
            // The two lists must stay the same length even when phones share a serial: the row
            // with twins has three entries, where keying by the bare serial would leave two.
            QCOMPARE(l.entries.size(), l.listed.size());
        }
    }

    // A shared serial is warned of once per run; the phones keep their names by connection.
    void shared_serial()
    {
        const DeviceListing l = parse_device_listing(fixture("adb-devices-l.shared-serial.linux.handwritten.txt"));
        // The shared serial is reported once and without the "#7" or "#9" that the entries' names
        // carry.
        QCOMPARE(l.shared_serials, QStringList{"0123456789ABCDEF"});
        // The ids come in listing order, not by number, and include the phone whose serial is its
        // own.
        QCOMPARE(ready_transport_ids(l), (QStringList{"7", "9", "3"}));
        // The caller owns this set and the call adds to it. Passing the same set again is what
        // silences the second call; a fresh one would bring the warning back.
        QSet<QString> warned;
        QCOMPARE(shared_serial_warnings(l, warned),
                 QStringList{"Several phones report the serial 0123456789ABCDEF: they are told apart by their USB port"});
        QVERIFY(shared_serial_warnings(l, warned).isEmpty());
    }

    // Which entry a phone listed before is now: by its connection while that stays (a twin
    // arriving or leaving renames it), else, for a list's row, the phone back in its port.
    void entry_found_again_data()
    {
        // "was" is the index in the first listing of the phone to follow. "same" and "replugged"
        // are the names that same_connection() and replugged_entry() must give for it in the
        // second.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("was");
        QTest::addColumn<QString>("same");
        QTest::addColumn<QString>("replugged");
        const QString head = QStringLiteral("List of devices attached\n");
        // These two lines share a serial and differ in port and transport id, so a lookup by
        // serial alone could not tell them apart.
        const QString s7 = QStringLiteral("0123456789ABCDEF       device usb:1-1.4.2 transport_id:7\n");
        const QString s9 = QStringLiteral("0123456789ABCDEF       device usb:1-1.4.3 transport_id:9\n");
        QTest::newRow("unchanged") << head + s7 + s9 << head + s7 + s9 << 0 << "0123456789ABCDEF #7" << "0123456789ABCDEF #7";
        // Alone, the phone is named by its bare serial. Once the twin is there it becomes "#7",
        // and transport id 7, the same in both listings, ties the two names together.
        QTest::newRow("its twin arrives") << head + s7 << head + s7 + s9 << 0 << "0123456789ABCDEF #7" << "0123456789ABCDEF #7";
        // The reverse case: with no twin left the suffix goes, so a name kept from before would no
        // longer be found in the new listing.
        QTest::newRow("its twin leaves") << head + s7 + s9 << head + s7 << 0 << "0123456789ABCDEF" << "0123456789ABCDEF";
        // Replugging changes the transport id from 7 to 12. same_connection() finds no 7 and gives
        // back the old name, while replugged_entry() goes on to serial and port and finds "#12".
        QTest::newRow("replugged into its port")
            << head + s7 + s9 << head + "0123456789ABCDEF       device usb:1-1.4.2 transport_id:12\n" + s9 << 0
            << "0123456789ABCDEF #7" << "0123456789ABCDEF #12";
        // The port alone is not enough: a phone with another serial sits in it now, so the old
        // name is kept and the new phone is not mistaken for the old.
        QTest::newRow("its port holds another phone")
            << head + s7 + s9 << head + "R58N12ABCDE            device usb:1-1.4.2 transport_id:12\n" + s9 << 0
            << "0123456789ABCDEF #7" << "0123456789ABCDEF #7";
        // Serial and port both fit, but the phone is unauthorized, so it does not take over the
        // row until it can be used.
        QTest::newRow("back in its port, not yet allowed")
            << head + s7 + s9 << head + "0123456789ABCDEF       unauthorized usb:1-1.4.2 transport_id:12\n" + s9 << 0
            << "0123456789ABCDEF #7" << "0123456789ABCDEF #7";
        // The bare serial holds no transport id, so the name is the same after the move although
        // both port and id have changed.
        QTest::newRow("a serial of its own, in another port")
            << head + "R58N12ABCDE            device usb:1-1.1 transport_id:3\n"
            << head + "R58N12ABCDE            device usb:1-1.5 transport_id:4\n" << 0 << "R58N12ABCDE" << "R58N12ABCDE";
    }
    void entry_found_again()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(int, was);
        const ListedEntry entry = parse_device_listing(before).listed.at(was);
        const QList<ListedEntry> now = parse_device_listing(after).listed;
        QTEST(same_connection(now, entry), "same");
        QTEST(replugged_entry(now, entry), "replugged");
    }

    void header_only_and_empty()
    {
        // Empty input is valid and gives no phones, as does a header followed by a blank line.
        QVERIFY(parse_device_listing("").serials.isEmpty());
        QVERIFY(parse_device_listing("List of devices attached\n\n").serials.isEmpty());
        // A first line that is not the header is still dropped: it is never a device.
        QCOMPARE(parse_device_listing("List of devices attached\nA\tdevice\nB\tunauthorized\nC\tdevice\n").serials,
                 (QStringList{"A", "C"}));
    }

    // The phone worked with stays while it is usable, whatever comes before it in the listing.
    void current_device_data()
    {
        // "picked" is the phone to go on with, given the one in "current". "selector" tells
        // whether commands must name their phone.
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("selector");
        const QString head = QStringLiteral("List of devices attached\n");
        // With no current phone the first one listed is taken, not the lowest by name: B comes
        // before A here.
        QTest::newRow("none yet") << head + "B\tdevice\nA\tdevice\n" << "" << "B" << true;
        QTest::newRow("kept behind a newer one") << head + "A\tdevice\nB\tdevice\n" << "B" << "B" << true;
        QTest::newRow("gone: the first") << head + "A\tdevice\nC\tdevice\n" << "B" << "A" << true;
        QTest::newRow("now unauthorized: the first usable") << head + "A\tdevice\nB\tunauthorized\n" << "B" << "A" << true;
        QTest::newRow("one phone") << head + "A\tdevice\n" << "A" << "A" << false;
        // The selector depends on how many entries are listed, not on how many are usable: the
        // offline B makes two, so it is needed although only A can be picked.
        QTest::newRow("one phone, an offline entry") << head + "A\tdevice\nB\toffline\n" << "A" << "A" << true;
        // An unusable phone is never picked as a last resort; the result is an empty string.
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
        // Notices are for phones that need something done. A second phone that is ready gives none
        // and is reported through other_phones() instead.
        QVERIFY(other_phone_notices(two, "R58N12ABCDE").isEmpty());
        const OtherPhones one = other_phones(two, "R58N12ABCDE");
        QCOMPARE(one.count, 1);
        QCOMPARE(one.text, QString("Another phone is connected: f3a1c2d9 (working with R58N12ABCDE)"));
        // Several others make one line, whose count (not text) stays the same across a switch.
        const DeviceListing three = parse_device_listing("List of devices attached\nA\tdevice\nB\tdevice\nC\tdevice\n");
        // A single other phone is named in the text; from two on only their number is given.
        QCOMPARE(other_phones(three, "A").text, QString("2 other phones are connected (working with A)"));
        QCOMPARE(other_phones(three, "B").count, other_phones(three, "A").count);
        QCOMPARE(other_phones(parse_device_listing(fixture("adb-devices.one-device.txt")), "28141FDH2000AB").count, 0);

        const DeviceListing waiting = parse_device_listing("List of devices attached\nA\tdevice\nB\tunauthorized\nC\toffline\n");
        // B is unauthorized and gets a notice; C is offline and gets none, which leaves one.
        const QList<ListingNotice> w = other_phone_notices(waiting, "A");
        QCOMPARE(w.size(), 1);
        QCOMPARE(w[0].text, QString("Phone B is waiting for USB debugging to be allowed"));

        QVERIFY(other_phone_notices(parse_device_listing(fixture("adb-devices.one-device.txt")), "28141FDH2000AB").isEmpty());
    }
};

// QTEST_MAIN chooses the application class by the Qt modules the test is built with, unlike
// QTEST_GUILESS_MAIN, which makes a core application.
QTEST_MAIN(TestDeviceListing)
#include "test_device_listing.moc"
