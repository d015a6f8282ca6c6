// What a listed phone's state tells the technician: the waiting text, the warning line and when
// it is logged, on the listings real bridge clients print.
#include "device/device_listing.h"
#include "device/device_states.h"
#include "support/fixture_text.h"

#include <QTest>

namespace {
// The expected texts are written out in full, so a change of wording in the code under test fails
// here until it is changed in both places.
const QString kUdev = QStringLiteral("USB permission missing: install the Android udev rules (package "
                                     "android-sdk-platform-tools-common) and plug the phone in again");
// Ends in "; " because the rows append the udev half of the advice, which changes with the host.
const QString kPlugdev = QStringLiteral("USB permission missing: Add yourself to the plugdev group (sudo usermod -aG "
                                        "plugdev $USER), then log in again; ");
// Held as int to fit the int "host" column; listed_states() casts the value back to HostKind
// before using it.
const int kDebian = int(HostKind::DebianLinux), kLinux = int(HostKind::Linux), kOther = int(HostKind::Other);
const QString kUsbOffline = QStringLiteral("Phone is offline: unplug it, plug it in again, and accept the prompt");
const QString kWirelessOffline = QStringLiteral("Phone is offline: reconnect wireless debugging");
const QString kConnecting = QStringLiteral("Phone is connecting\u2026");
const QString kPrompt = QStringLiteral("\u26A0 Accept USB debugging prompt on phone");
} // namespace

// Checks the texts and the warnings without a phone or a running poll. Recorded listings go
// through the real parser, and each entry is then turned into a text and a warning kind. The later
// tests drive ListedStateWarnings with hand-made entries and a time in milliseconds passed to each
// update, so a minute can go by without waiting. That object remembers earlier updates, which
// makes the order of the calls in those tests part of what they check.
class TestDeviceStates : public QObject {
    Q_OBJECT
private slots:
    // Every entry of the recorded listings, read by the parser, gives its text and warning kind.
    void listed_states_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("host"); // HostKind
        QTest::addColumn<QStringList>("texts");     // one per listed entry, in listing order
        // Must be as long as texts: the loop in listed_states() indexes both lists with the same
        // i.
        QTest::addColumn<QList<int>>("warnings");    // StateWarning per entry
        const int never = int(StateWarning::Never), at_once = int(StateWarning::AtOnce),
                  lasting = int(StateWarning::WhenLasting);
        QTest::newRow("no permissions, Debian") << "adb-devices.no-permissions.linux.txt" << kDebian
                                                << QStringList{kUdev} << QList<int>{at_once};
        // The same listing as the row above with another host, so only the host can account for
        // the different advice.
        QTest::newRow("no permissions, another Linux: no Debian package named")
            << "adb-devices.no-permissions.linux.txt" << kLinux
            << QStringList{"USB permission missing: install your distribution's Android udev rules and plug the phone "
                           "in again"}
            << QList<int>{at_once};
        // Two pieces of advice in one line: joining the group comes first, then the udev rules,
        // with the package named because the host is Debian.
        QTest::newRow("no permissions, not in plugdev, Debian")
            << "adb-devices.no-permissions-not-in-plugdev.linux.handwritten.txt" << kDebian
            << QStringList{kPlugdev + "install the Android udev rules (package android-sdk-platform-tools-common) and "
                                      "plug the phone in again"}
            << QList<int>{at_once};
        QTest::newRow("no permissions, not in plugdev, another Linux")
            << "adb-devices.no-permissions-not-in-plugdev.linux.handwritten.txt" << kLinux
            << QStringList{kPlugdev + "install your distribution's Android udev rules and plug the phone in again"}
            << QList<int>{at_once};
        // Without udev on the host only the replugging is left of the advice.
        QTest::newRow("no permissions, not Linux: no udev advice")
            << "adb-devices.no-permissions.linux.txt" << kOther
            << QStringList{"USB permission missing: plug the phone in again"} << QList<int>{at_once};
        QTest::newRow("offline over USB") << "adb-devices.offline.txt" << kDebian << QStringList{kUsbOffline}
                                          << QList<int>{at_once};
        // "authorizing" shares the text of "connecting". Both normally pass by themselves, so the
        // log hears of them only when they last.
        QTest::newRow("authorizing") << "adb-devices.authorizing.txt" << kDebian << QStringList{kConnecting}
                                     << QList<int>{lasting};
        // The one state here with a text for the panel but no log line at any time.
        QTest::newRow("unauthorized keeps the prompt") << "adb-devices.unauthorized.txt" << kDebian
                                                       << QStringList{kPrompt} << QList<int>{never};
        QTest::newRow("recovery and sideload")
            << "adb-devices.recovery-and-sideload.txt" << kDebian
            << QStringList{"Phone is in recovery mode: start it normally", "Phone is in sideload mode: start it normally"}
            << QList<int>{at_once, at_once};
        // Five entries in one listing. The last two are offline over a wireless connection, so
        // they get the advice to reconnect instead of the unplugging advice in kUsbOffline.
        QTest::newRow("bootloader, rescue, connecting, wireless offline")
            << "adb-devices.other-states.handwritten.txt" << kDebian
            << QStringList{"Phone is in bootloader mode: start it normally", "Phone is in rescue mode: start it normally",
                           kConnecting, kWirelessOffline, kWirelessOffline}
            << QList<int>{at_once, at_once, lasting, at_once, at_once};
        // A usable entry has nothing to advise: its text is empty and it is never warned about.
        QTest::newRow("usable phone") << "adb-devices.one-device.txt" << kDebian << QStringList{QString()}
                                      << QList<int>{never};
    }
    void listed_states()
    {
        QFETCH(QString, file);
        QFETCH(int, host);
        QFETCH(QStringList, texts);
        QFETCH(QList<int>, warnings);
        const DeviceListing listing = parse_device_listing(fixture_text("android/" + file));
        // Has to come before the loop: a failed QCOMPARE returns from the function, so a listing
        // of the wrong length is never indexed past its end.
        QCOMPARE(listing.listed.size(), texts.size());
        for (int i = 0; i < texts.size(); ++i) {
            QCOMPARE(listed_state_text(listing.listed[i], HostKind(host)), texts[i]);
            QCOMPARE(int(listed_state_warning(listing.listed[i].state)), warnings[i]);
        }
        // The phone panel names the first entry when none is usable.
        const std::optional<QString> waiting = waiting_text_for(listing, HostKind(host));
        // With no usable serial the panel shows the first entry's text; in the recovery and
        // sideload row that is the recovery one. value_or turns a missing text into a readable
        // mismatch instead of reading an empty optional.
        if (listing.serials.isEmpty())
            QCOMPARE(waiting.value_or("(none)"), texts.first());
        else
            QVERIFY(!waiting);
    }

    void unknown_state_names_serial_and_state()
    {
        // A state without a text of its own is quoted as listed, together with its serial, and
        // warned about at once, so it does not pass unnoticed.
        QCOMPARE(listed_state_text({"R58N12ABCDE", "detached"}, HostKind::DebianLinux), QString("Phone R58N12ABCDE is detached"));
        QCOMPARE(int(listed_state_warning("detached")), int(StateWarning::AtOnce));
    }

    void wireless_serials_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("wireless");
        QTest::newRow("address and port") << "192.168.1.23:5555" << true;
        // The address itself is full of colons, so the first colon does not mark the port here.
        QTest::newRow("IPv6 address") << "[fe80::1]:37123" << true;
        QTest::newRow("mDNS, paired") << "adb-R58N12ABCDE-vWgJpq._adb-tls-connect._tcp" << true;
        // The same service name with the final dot of a fully qualified name; both spellings have
        // to count as wireless.
        QTest::newRow("mDNS, trailing dot") << "adb-R58N12ABCDE-vWgJpq._adb-tls-connect._tcp." << true;
        QTest::newRow("USB serial") << "R58N12ABCDE" << false;
        // The number looks like a port, but a hyphen precedes it and there is no address.
        QTest::newRow("emulator") << "emulator-5554" << false;
        // A colon alone is not enough: what follows it has to be a port number.
        QTest::newRow("colon without port") << "odd:serial" << false;
    }
    void wireless_serials()
    {
        QFETCH(QString, serial);
        // QTEST compares with the "wireless" column of the current row itself, which is why that
        // column has no QFETCH.
        QTEST(is_wireless_serial(serial), "wireless");
    }

    // One warning per serial and state while it stays; again after it left the state; a passing
    // state only once it lasted a minute.
    void warnings_once_per_serial_and_state()
    {
        // One object for the whole sequence up to the prompt: each expected result depends on the
        // updates before it.
        ListedStateWarnings w;
        const ListedEntry offline{"R58N12ABCDE", "offline"};
        const ListedEntry usable{"R58N12ABCDE", "device"};
        const ListedEntry recovery{"28141FDH2000AB", "recovery"};
        // Two entries listed: each warning names its entry.
        QCOMPARE(w.update({offline, recovery}, 0, HostKind::DebianLinux),
                 (QStringList{"Phone R58N12ABCDE is offline: unplug it, plug it in again, and accept the prompt",
                              "Phone 28141FDH2000AB is in recovery mode: start it normally"}));
        QCOMPARE(w.update({offline, recovery}, 5000, HostKind::DebianLinux), QStringList{});
        // The entries swap places and still nothing is logged, so the memory goes by serial and
        // state, not by position in the listing.
        QCOMPARE(w.update({recovery, offline}, 10000, HostKind::DebianLinux), QStringList{});
        // The phone came back, then went offline again: a new episode.
        QCOMPARE(w.update({usable, recovery}, 15000, HostKind::DebianLinux), QStringList{});
        // Only the offline phone is reported: the update at 15000 saw it usable and ended its
        // episode, while the other phone stayed in recovery throughout.
        QCOMPARE(w.update({offline, recovery}, 20000, HostKind::DebianLinux),
                 QStringList{"Phone R58N12ABCDE is offline: unplug it, plug it in again, and accept the prompt"});
        // Unplugged and plugged again in another state: its new state is reported.
        QCOMPARE(w.update({}, 25000, HostKind::DebianLinux), QStringList{});
        // A single entry is listed now, so the text leaves out the serial that the two-entry
        // warnings carry.
        QCOMPARE(w.update({{"28141FDH2000AB", "sideload"}}, 30000, HostKind::DebianLinux),
                 QStringList{"Phone is in sideload mode: start it normally"});
        // The prompt is the phone panel's business, not the log's.
        QCOMPARE(w.update({{"f3a1c2d9", "unauthorized"}}, 35000, HostKind::DebianLinux), QStringList{});
        // A phone worked with and a wireless entry offline: the warning says which entry.
        ListedStateWarnings beside;
        // The usable phone gives no warning but still counts as an entry, so the offline one is
        // named by its address.
        QCOMPARE(beside.update({{"R58N12ABCDE", "device"}, {"192.168.1.23:5555", "offline"}}, 0, HostKind::DebianLinux),
                 QStringList{"Phone 192.168.1.23:5555 is offline: reconnect wireless debugging"});
    }

    // The times are built from LASTING_STATE_MS, so the test still fits if that constant changes.
    void passing_state_warned_only_when_it_lasts()
    {
        ListedStateWarnings w;
        const ListedEntry usb{"R58N12ABCDE", "connecting"};
        const ListedEntry net{"192.168.1.23:5555", "authorizing"};
        // The first sighting is at 1000, not 0, to show that the duration is counted from when the
        // state was first seen.
        QCOMPARE(w.update({usb, net}, 1000, HostKind::DebianLinux), QStringList{});
        // One millisecond short of the limit: still silent.
        QCOMPARE(w.update({usb, net}, 1000 + LASTING_STATE_MS - 1, HostKind::DebianLinux), QStringList{});
        // The limit itself is enough. The state is named as listed, and the advice follows the
        // kind of serial: replug for USB, reconnect for the address.
        QCOMPARE(w.update({usb, net}, 1000 + LASTING_STATE_MS, HostKind::DebianLinux),
                 (QStringList{"Phone R58N12ABCDE has been connecting for over a minute: unplug it and plug it in again",
                              "Phone 192.168.1.23:5555 has been authorizing for over a minute: reconnect wireless debugging"}));
        // Two further periods in the same states bring no second warning.
        QCOMPARE(w.update({usb, net}, 1000 + 3 * LASTING_STATE_MS, HostKind::DebianLinux), QStringList{});
        // Switching between the passing states starts the minute again.
        QCOMPARE(w.update({{"R58N12ABCDE", "authorizing"}}, 1000 + 3 * LASTING_STATE_MS + 10, HostKind::DebianLinux), QStringList{});
    }
};

// The Q_OBJECT class lives in a .cpp file, so the moc output has to be included after it for its
// meta-object code to be compiled.
QTEST_MAIN(TestDeviceStates)
#include "test_device_states.moc"
