// Several phones on one computer: the navigation bar's phone picker, the phone it chooses (the
// pages follow it, the poll keeps it) and the same phone listed twice, by USB and over Wi-Fi.
#include "apps/apps_page.h"
#include "apps/app_table_model.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "device/phone_choice.h"
#include "setup/phone_canvas.h"
#include "setup/setup_page.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QAbstractItemView>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kA = QStringLiteral("28141FDH2000AB");
const QString kB = QStringLiteral("R58N12ABCDE");
const QString kC = QStringLiteral("f3a1c2d9");
const QString kMdnsA = QStringLiteral("adb-28141FDH2000AB-vWgJpq._adb-tls-connect._tcp");

DeviceListing listing_of(const QStringList& lines)
{
    QString text = QStringLiteral("List of devices attached\n");
    for (const QString& l : lines)
        text += l.section(' ', 0, 0) + '\t' + l.section(' ', 1) + '\n';
    return parse_device_listing(text);
}

// A (the state folder, "demo"), B ("demo" named Galaxy A14) and C (unauthorized) behind one
// bridge, polled.
struct Rack {
    QTemporaryDir state;
    PhoneSim a{state.path()};
    PhoneSim b;
    TestApp t;
    QByteArray saved_path = qgetenv("PATH");

    explicit Rack(const QList<QPair<QString, QString>>& devices) : b(prepare(a))
    {
        b.setProperty("ro.product.model", "Galaxy A14");
        b.setProperty("ro.product.brand", "samsung");
        // On one hub: the USB entries in ports 1-1.1, 1-1.2, ... in the order given.
        QList<PhoneSim::Entry> entries;
        for (const auto& [serial, state] : devices)
            entries.append({serial, state, is_wireless_serial(serial) ? QString() : QStringLiteral("1-1.%1").arg(entries.size() + 1)});
        a.setEntries(entries);
        a.setServerRunning(true);
        a.activate();
        t.start([](Settings&, Timings& tm) { tm.connect_attempts = 2; });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
    }
    ~Rack()
    {
        t.app->coinbox_downloading = true; // the poll chain stops listing
        t.drain();
        qputenv("PATH", saved_path);
    }
    static PhoneSim prepare(PhoneSim& a)
    {
        a.makePhone("demo");
        return a.addPhone(kB, "demo");
    }
    QComboBox* picker() const { return t.app->device_picker; }
    QStringList entries() const
    {
        QStringList out;
        for (int i = 0; i < picker()->count(); ++i)
            out << picker()->itemText(i);
        return out;
    }
    int polls() const { return int(a.calls().count("devices -l")); }
};
} // namespace

class TestPhonePicker : public QObject {
    Q_OBJECT
private slots:
    void serial_in_wireless_name_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("serial");
        QTest::newRow("paired wireless debugging") << kMdnsA << kA;
        QTest::newRow("older unpaired service") << "adb-R58N12ABCDE-AbCdEf._adb._tcp" << kB;
        QTest::newRow("serial with a dash") << "adb-ZY22-4XK-pQrStU._adb-tls-connect._tcp" << "ZY22-4XK";
        QTest::newRow("address entry names none") << "192.168.1.20:5555" << "";
        QTest::newRow("USB serial") << kA << "";
        QTest::newRow("emulator") << "emulator-5554" << "";
    }
    void serial_in_wireless_name()
    {
        QFETCH(QString, entry);
        QTEST(::serial_in_wireless_name(entry), "serial");
    }

    void twins_data()
    {
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("reads"); // "ENTRY SERIALNO" read from address entries
        QTest::addColumn<QStringList>("twins");
        QTest::newRow("USB and mDNS of one phone") << QStringList{kA + " device", kMdnsA + " device"} << QStringList{}
                                                    << QStringList{kMdnsA};
        QTest::newRow("USB and address of one phone")
            << QStringList{kA + " device", "192.168.1.20:5555 device"} << QStringList{"192.168.1.20:5555 " + kA}
            << QStringList{"192.168.1.20:5555"};
        QTest::newRow("address of another phone")
            << QStringList{kA + " device", "192.168.1.21:5555 device"} << QStringList{"192.168.1.21:5555 " + kB}
            << QStringList{};
        QTest::newRow("address not read yet") << QStringList{kA + " device", "192.168.1.21:5555 device"}
                                              << QStringList{} << QStringList{};
        QTest::newRow("wireless alone is a phone") << QStringList{kMdnsA + " device"} << QStringList{} << QStringList{};
        QTest::newRow("USB twin unauthorized: the wireless one is the phone")
            << QStringList{kA + " unauthorized", kMdnsA + " device"} << QStringList{} << QStringList{};
        QTest::newRow("two USB phones") << QStringList{kA + " device", kB + " device"} << QStringList{} << QStringList{};
        // The Wi-Fi twin goes; the shared serial is still told of.
        QTest::newRow("one serial twice, and over Wi-Fi") << QStringList{kA + " device", kA + " device", kMdnsA + " device"}
                                                           << QStringList{} << QStringList{kMdnsA};
    }
    void twins()
    {
        QFETCH(QStringList, listing);
        QFETCH(QStringList, reads);
        QHash<QString, QString> serials;
        for (const QString& r : reads)
            serials.insert(r.section(' ', 0, 0), r.section(' ', 1));
        const DeviceListing l = listing_of(listing);
        const QStringList found = twin_entries(l, serials);
        QTEST(found, "twins");
        const DeviceListing once = without_entries(l, found);
        QCOMPARE(once.entries.size(), l.entries.size() - found.size());
        QCOMPARE(once.shared_serials, l.shared_serials);
        for (const QString& twin : found) {
            QVERIFY(!once.serials.contains(twin));
            QVERIFY(other_phone_notices(once, kA).isEmpty());
        }
    }

    void picker_entries_name_and_grey()
    {
        const DeviceListing l = listing_of({kA + " device", kB + " device", kC + " unauthorized", "XYZ offline"});
        const QList<PickerEntry> e = picker_entries(l, {{kA, "Pixel 7"}, {kB, "Galaxy A14"}});
        QCOMPARE(e.size(), 4);
        QCOMPARE(e[0], (PickerEntry{kA, "Pixel 7 (28141FDH2000AB)", true}));
        QCOMPARE(e[1], (PickerEntry{kB, "Galaxy A14 (R58N12ABCDE)", true}));
        QCOMPARE(e[2], (PickerEntry{kC, "f3a1c2d9 \u2014 unauthorized", false}));
        QCOMPARE(e[3], (PickerEntry{"XYZ", "XYZ \u2014 offline", false}));
    }

    // One phone: the navigation bar is as it always was (label, no picker, no rack entry).
    void one_phone_keeps_the_label()
    {
        Rack r({{kA, "device"}});
        QVERIFY(r.t.wait_for_log("Device connected: " + kA));
        const int seen = r.polls();
        QVERIFY(TestApp::wait_for([&] { return r.polls() >= seen + 2; }));
        QVERIFY(TestApp::wait_for([&] { return r.t.app->device_name_label->text() == "google Pixel 7"; }));
        QVERIFY(r.t.app->device_name_label->isVisibleTo(r.t.app->root));
        QVERIFY(!r.picker()->isVisibleTo(r.t.app->root));
        QVERIFY(!r.t.app->setup->rack_button->isVisibleTo(r.t.app->root));
        for (const QString& c : r.a.phoneCalls(kA))
            QVERIFY2(!c.contains("ro.serialno"), qPrintable(c));
    }

    // Choosing B by keyboard: the pages show B as after a connect, the poll keeps B while it is
    // listed, and A's commands stop.
    void the_picker_switches_the_phone_and_the_pages_follow()
    {
        Rack r({{kA, "device"}, {kB, "device"}, {kC, "unauthorized"}});
        QVERIFY(r.t.wait_for_log("Device connected: " + kA));
        QVERIFY(TestApp::wait_for([&] { return r.picker()->isVisibleTo(r.t.app->root) && r.picker()->count() == 3; }));
        QCOMPARE(r.entries(), (QStringList{"Pixel 7 (28141FDH2000AB) on Port 1-1.1", "Galaxy A14 (R58N12ABCDE) on Port 1-1.2",
                                           "f3a1c2d9 on Port 1-1.3 \u2014 unauthorized"}));
        QVERIFY(!r.t.app->device_name_label->isVisibleTo(r.t.app->root));
        QCOMPARE(r.picker()->currentText(), QString("Pixel 7 (28141FDH2000AB) on Port 1-1.1"));
        QCOMPARE(r.picker()->accessibleName(), QString("Phone"));
        auto* model = qobject_cast<QStandardItemModel*>(r.picker()->model());
        // The unauthorized phone: greyed, not to be chosen, read out with its state.
        QVERIFY(model && !model->item(2)->isEnabled());
        QVERIFY(model->item(2)->data(Qt::AccessibleTextRole).toString().endsWith("unauthorized"));
        QVERIFY(r.t.app->setup->rack_button->isVisibleTo(r.t.app->root));
        QCOMPARE(r.t.app->setup->rack_button->text(), QString("Provision several phones..."));
        // Wait until A's pages are filled, so that following B has something to replace.
        QVERIFY(TestApp::wait_for([&] { return r.t.app->setup->install_section->isVisibleTo(r.t.app->root); }));
        r.t.app->session()->brenvo_installed = true; // a fact of A that must not show for B

        // On the closed picker the arrows open the list and switch nothing (a switch reads the
        // whole phone); in the list Down moves to B and Enter chooses it.
        r.picker()->setFocus();
        QTest::keyClick(r.picker(), Qt::Key_Down);
        QVERIFY(TestApp::wait_for([&] { return r.picker()->view()->isVisible(); }));
        QCOMPARE(r.picker()->currentIndex(), 0);
        QTest::keyClick(r.picker()->view(), Qt::Key_Down);
        QCOMPARE(r.picker()->view()->currentIndex().row(), 1);
        QVERIFY(r.t.log_messages().filter("Working with phone").isEmpty());
        QCOMPARE(r.t.app->take_phone().serial(), kA);
        QTest::keyClick(r.picker()->view(), Qt::Key_Return);
        QVERIFY(r.t.wait_for_log("Working with phone " + kB));
        QCOMPARE(r.t.app->take_phone().serial(), kB);
        QVERIFY(!r.t.app->session()->brenvo_installed);
        // Until B's install state is read the Setup page offers neither install card (A's mode,
        // or none, would choose them).
        bool reading_shown = false;
        bool card_offered_early = false;
        const QString reading = QString::fromUtf8("\u2139 Reading the phone\u2026");
        QVERIFY(TestApp::wait_for([&] {
            const bool shows_reading = r.t.app->setup->mode_status_label->text() == reading;
            reading_shown = reading_shown || shows_reading;
            card_offered_early = card_offered_early ||
                (shows_reading && (r.t.app->setup->install_superadmin_card->isVisibleTo(r.t.app->root) ||
                                   r.t.app->setup->install_normal_card->isVisibleTo(r.t.app->root)));
            return !r.t.app->session()->install_state_pending && !shows_reading;
        }, 20000));
        QVERIFY(reading_shown);
        QVERIFY(!card_offered_early);
        PhoneCanvas* canvas = r.t.app->setup->phone_canvas;
        QVERIFY(TestApp::wait_for([&] { return canvas->text(r.t.app->setup->_phone_device_name_id) == "samsung Galaxy A14"; }));
        QCOMPARE(canvas->text(r.t.app->setup->_phone_serial_id), "Serial: " + kB);
        // Each phone's facts stay with its own session: the switch cleared nothing of A's.
        const PhoneSessions::Session a_session = r.t.app->sessions->find(kA);
        QVERIFY(a_session && !a_session->ended());
        QCOMPARE(a_session->device_info.get().value("ro.product.model"), QString("Pixel 7"));
        QCOMPARE(r.t.app->session()->device_info.get().value("ro.product.model"), QString("Galaxy A14"));
        QCOMPARE(r.t.app->sessions->all().size(), 2); // the unauthorized phone has none
        QVERIFY(TestApp::wait_for([&] { return r.picker()->currentText() == "Galaxy A14 (R58N12ABCDE) on Port 1-1.2"; }));
        QVERIFY(TestApp::wait_for([&] { return r.a.phoneCalls(kB).contains("shell dumpsys account"); }, 20000));
        QVERIFY(TestApp::wait_for([&] { return r.t.app->setup->install_section->isVisibleTo(r.t.app->root); }));

        // A further Down in the list stops at the greyed entry: the unauthorized phone cannot be chosen.
        QTest::keyClick(r.picker(), Qt::Key_Down);
        QVERIFY(TestApp::wait_for([&] { return r.picker()->view()->isVisible(); }));
        QTest::keyClick(r.picker()->view(), Qt::Key_Down);
        QTest::keyClick(r.picker()->view(), Qt::Key_Return);
        const int seen = r.polls();
        QVERIFY(TestApp::wait_for([&] { return r.polls() >= seen + 3; }));
        QCOMPARE(r.t.app->take_phone().serial(), kB);
        QVERIFY(r.t.log_messages().filter("Device disconnected").isEmpty());
        QCOMPARE(r.t.log_messages().filter("Device connected").size(), 1);
        // The other phone is told of once, not again at the switch.
        QCOMPARE(r.t.log_messages().filter(QRegularExpression("Another phone|other phones")).size(), 1);

        // B unplugged: that is a disconnect, and A is taken up again as a new connection.
        r.a.setDevices({{kA, "device"}});
        QVERIFY(r.t.wait_for_log("Device disconnected"));
        QVERIFY(TestApp::wait_for([&] { return r.t.app->take_phone().serial() == kA; }));
        QVERIFY(TestApp::wait_for([&] { return !r.picker()->isVisibleTo(r.t.app->root); }));
        QVERIFY(r.t.app->device_name_label->isVisibleTo(r.t.app->root));
    }

    // USB plus the wireless name of the same phone, plus its address entry: one phone, worked
    // with over USB, no "Another phone" line, no picker.
    void twins_are_one_phone()
    {
        Rack r({{kA, "device"}, {"192.168.1.20:5555", "device"}, {kMdnsA, "device"}});
        QVERIFY(r.t.wait_for_log("Device connected: " + kA));
        const int seen = r.polls();
        QVERIFY(TestApp::wait_for([&] { return r.polls() >= seen + 3; }));
        QVERIFY(r.t.log_messages().filter("Another phone").isEmpty());
        QVERIFY(!r.picker()->isVisibleTo(r.t.app->root));
        QVERIFY(!r.t.app->setup->rack_button->isVisibleTo(r.t.app->root));
        QCOMPARE(r.t.app->device->ready_phones(), QStringList{kA});
        // The address entry's serial was read once, not at every poll.
        QCOMPARE(r.a.calls().count("-s 192.168.1.20:5555 shell getprop ro.serialno"), 1);
        QVERIFY(!r.a.calls().contains("-s " + kMdnsA + " shell getprop ro.serialno"));
    }

    // Two phones that report one serial (cheap phones often do): both listed with their ports,
    // the warning once, either chosen, every command to it by transport id; "Identify" beside
    // the picker wakes and vibrates the one chosen, and the other is left alone.
    void phones_that_share_a_serial()
    {
        const QString twin = QStringLiteral("0123456789ABCDEF");
        Rack r({{kA, "device"}});
        PhoneSim left = r.a.addPhoneAt(twin, "1-1.2", "demo");
        PhoneSim right = r.a.addPhoneAt(twin, "1-1.3", "demo");
        left.setAndroidVersion(30);
        right.setProperty("ro.product.model", "Kiosk Phone");
        QVERIFY(r.t.wait_for_log("Device connected: " + kA));
        r.a.setEntries({{kA, "device", "1-1.1"}, {twin, "device", "1-1.2"}, {twin, "device", "1-1.3"}});
        // adb lists by serial: the two first.
        const QStringList listed{"Pixel 7 (0123456789ABCDEF) on Port 1-1.2", "Kiosk Phone (0123456789ABCDEF) on Port 1-1.3",
                                 "Pixel 7 (28141FDH2000AB) on Port 1-1.1"};
        QVERIFY2(TestApp::wait_for([&] { return r.entries() == listed; }, 20000), qPrintable(r.entries().join(" | ")));
        const QString warning = "Several phones report the serial " + twin + ": they are told apart by their USB port";
        QVERIFY(r.t.log_messages().contains(warning));
        const QString left_id = r.a.transportId(twin, "1-1.2");
        const QString right_id = r.a.transportId(twin, "1-1.3");
        QVERIFY(!left_id.isEmpty() && !right_id.isEmpty() && left_id != right_id);

        // The right-hand one chosen: it is read through its connection, and the pages follow it.
        r.picker()->setFocus();
        QTest::keyClick(r.picker(), Qt::Key_Space);
        QVERIFY(TestApp::wait_for([&] { return r.picker()->view()->isVisible(); }));
        QCOMPARE(r.picker()->view()->currentIndex().row(), 2);
        QTest::keyClick(r.picker()->view(), Qt::Key_Up);
        QTest::keyClick(r.picker()->view(), Qt::Key_Return);
        QVERIFY(r.t.wait_for_log("Working with phone " + twin + " #" + right_id));
        QVERIFY(TestApp::wait_for([&] { return r.a.transportCalls(right_id).contains("shell dumpsys account"); }, 20000));
        PhoneCanvas* canvas = r.t.app->setup->phone_canvas;
        QVERIFY(TestApp::wait_for([&] { return canvas->text(r.t.app->setup->_phone_device_name_id).endsWith("Kiosk Phone"); }));
        QCOMPARE(canvas->text(r.t.app->setup->_phone_serial_id), "Serial: " + twin);

        QPushButton* identify = r.t.app->identify_button;
        QVERIFY(identify->isVisibleTo(r.t.app->root));
        QCOMPARE(identify->accessibleName(), QString("Identify"));
        identify->click();
        QVERIFY(TestApp::wait_for([&] { return right.vibrations() == QStringList{"vibrator_manager 1000"}; }, 20000));
        QCOMPARE(right.keyEvents(), QStringList{"KEYCODE_WAKEUP"});
        QVERIFY(left.vibrations().isEmpty() && left.keyEvents().isEmpty());
        QVERIFY(r.a.calls().contains("-t " + right_id + " shell cmd vibrator_manager synced -f oneshot 1000"));

        // No command ever named the shared serial; the warning stayed one line.
        QVERIFY(TestApp::wait_for([&] { return r.t.app->running_tasks() == 0; }, 20000));
        for (const QString& c : r.a.calls())
            QVERIFY2(!c.startsWith("-s " + twin), qPrintable(c));
        QCOMPARE(r.t.log_messages().count(warning), 1);

        // Unplugged and plugged back into its port, the phone is a new connection: the one
        // worked with is gone, and the picker lists the phone again in its place.
        r.a.replug(twin, "1-1.3");
        QVERIFY(r.t.wait_for_log("Device disconnected", 20000));
        const QString new_id = r.a.transportId(twin, "1-1.3");
        QVERIFY(!new_id.isEmpty() && new_id != right_id);
        QVERIFY(TestApp::wait_for([&] { return r.picker()->itemData(1).toString() == twin + " #" + new_id; }, 20000));
        QCOMPARE(r.entries(), listed);
    }
};

QTEST_MAIN(TestPhonePicker)
#include "test_phone_picker.moc"
