// The device poll against the simulated phone: connect, disconnect, prompts, pauses, failures.
#include "ui/palette.h"
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "bridge/bridge.h"
#include "app/phone_display.h"
#include "device/device_tracker.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// How often `call` was made, to whichever phone it named.
int count_calls(const PhoneSim& phone, const QString& call)
{
    static const QRegularExpression selector(QStringLiteral("^-s \\S+ "));
    int n = 0;
    for (QString c : phone.calls())
        n += c.remove(selector) == call;
    return n;
}
const QString kVersionQuery = QStringLiteral("shell dumpsys package com.halvencor.brenvolauncher");
// The calls that went to a phone (not the poll's listing, the server start nor the version read).
QStringList phone_calls(const PhoneSim& phone)
{
    QStringList out;
    for (const QString& c : phone.calls())
        if (c != QLatin1String("devices -l") && c != QLatin1String("start-server") && c != QLatin1String("version"))
            out << c;
    return out;
}
bool follow_up_done(const PhoneSim& phone)
{
    return !phone.calls().filter(QRegularExpression("shell dumpsys account$")).isEmpty();
}
} // namespace

class TestDevicePoll : public QObject {
    Q_OBJECT
    QByteArray saved_path;

private slots:
    void init() { saved_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", saved_path); }

    void connect_then_disconnect()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.activate();
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: SIM0001"));
        QVERIFY(t.app->session());
        QCOMPARE(t.app->session()->name(), QString("SIM0001"));
        QVERIFY(TestApp::wait_for([&] { return t.app->device_indicator->text() == "\u25CF Connected"; }));
        QVERIFY(t.app->device_indicator->styleSheet().contains(INDICATOR_CONNECTED));
        const auto level = [&](const QString& m) {
            for (const auto& [msg, lvl] : t.app->log_snapshot())
                if (msg == m)
                    return lvl;
            return LogLevel::Info;
        };
        QCOMPARE(level("Device connected: SIM0001"), LogLevel::Success);

        // Let the follow-up and its install-state refresh finish before changing the fields they
        // would overwrite.
        // Ten reads of five commands each: on a loaded machine that outlasts the usual wait.
        QVERIFY(TestApp::wait_for([&] { return count_calls(phone, kVersionQuery) >= 10; }, 60000));
        QVERIFY(TestApp::wait_for([&] { return count_calls(phone, "shell dumpsys account") >= 1; }));
        QVERIFY(t.drain());

        const PhoneSessions::Session session = t.app->session();
        session->brenvo_installed = true;
        session->device_mode.set(DeviceMode::Normal);
        // The poll ends the session on its worker; the window hears of it on its own thread.
        QObject watcher;
        int left = 0;
        QObject::connect(session.get(), &PhoneSession::left, &watcher, [&] { ++left; });
        phone.clearDevices();
        QVERIFY(t.wait_for_log("Device disconnected"));
        QCOMPARE(level("Device disconnected"), LogLevel::Warning);
        // What was read from the phone that left stays with its session, which ended: nothing
        // shows it any more.
        QVERIFY(!t.app->session());
        QVERIFY(t.app->take_phone().serial().isEmpty());
        QVERIFY(session->ended());
        QVERIFY(TestApp::wait_for([&] { return left == 1; }));
        QVERIFY(t.app->sessions->all().isEmpty());
        QVERIFY(!session->device_info.get().isEmpty());
        QVERIFY(TestApp::wait_for([&] { return t.app->device_indicator->text() == "\u25CF No Device"; }));
        QCOMPARE(t.log_messages().count("Device connected: SIM0001"), 1);
    }

    // The first listed phone is taken up; when the listing then holds only another phone, that is
    // a disconnect and a connect of its own, never a silent switch.
    void first_of_two_devices_then_another_phone_is_a_new_connect()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.setDevices({{"AAA111", "device"}, {"BBB222", "device"}});
        phone.activate();
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.connect_attempts = 1; });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: AAA111"));
        phone.setDevices({{"CCC333", "device"}});
        QVERIFY(TestApp::wait_for([&] { return t.app->take_phone().serial() == "CCC333"; }));
        QVERIFY(t.wait_for_log("Device connected: CCC333"));
        QTest::qWait(500);
        const QStringList log = t.log_messages();
        QCOMPARE(log.filter("Device connected").size(), 2);
        QCOMPARE(log.count("Device disconnected"), 1);
        QVERIFY(log.indexOf("Device disconnected") < log.indexOf("Device connected: CCC333"));
    }

    void unauthorized_phone_shows_the_prompt()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.setDevices({{"SIM0001", "unauthorized"}});
        phone.activate();
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(TestApp::wait_for([&] { return t.app->display->waiting_text == "\u26A0 Accept USB debugging prompt on phone"; }));
        QVERIFY(!t.app->session());
        // Still there after further polls, and gone once the prompt was accepted.
        QVERIFY(TestApp::wait_for([&] { return count_calls(phone, "devices -l") >= 3; }));
        QCOMPARE(t.app->display->waiting_text, QString("\u26A0 Accept USB debugging prompt on phone"));
        QVERIFY(t.log_messages().filter("Device connected").isEmpty());
        phone.setDevices({{"SIM0001", "device"}});
        QVERIFY(t.wait_for_log("Device connected: SIM0001"));
    }

    // A phone listed in a state other than "device": the phone panel and one warning line say
    // what to do, however many polls see it.
    void listed_state_says_what_to_do_data()
    {
        QTest::addColumn<QString>("listed");
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("logged");
        QTest::addColumn<QByteArray>("os_release");
        const QString no_perm = QStringLiteral("no permissions (missing udev rules? user is in the plugdev group); "
                                               "see [http://developer.android.com/tools/device.html]");
        const QByteArray debian = "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n";
        QTest::newRow("no permissions, Debian") << no_perm << "Linux"
                                                << "USB permission missing: install the Android udev rules (package "
                                                   "android-sdk-platform-tools-common) and plug the phone in again"
                                                << true << debian;
        QTest::newRow("no permissions, Fedora")
            << "no permissions (user tech is not in the plugdev group); see [http://developer.android.com/tools/device.html]"
            << "Linux"
            << "USB permission missing: Add yourself to the plugdev group (sudo usermod -aG plugdev $USER), then log in "
               "again; install your distribution's Android udev rules and plug the phone in again"
            << true << QByteArray("NAME=\"Fedora Linux\"\nID=fedora\n");
        QTest::newRow("offline") << "offline" << "Linux"
                                 << "Phone is offline: unplug it, plug it in again, and accept the prompt" << true << debian;
        QTest::newRow("recovery, Windows") << "recovery" << "Windows" << "Phone is in recovery mode: start it normally"
                                           << true << debian;
        QTest::newRow("connecting") << "connecting" << "Linux" << "Phone is connecting\u2026" << false << debian;
    }
    void listed_state_says_what_to_do()
    {
        QFETCH(QString, listed);
        QFETCH(QString, system);
        QFETCH(QString, text);
        QFETCH(bool, logged);
        QFETCH(QByteArray, os_release);
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.setDevices({{"SIM0001", listed}});
        phone.activate();
        QTemporaryDir etc;
        QFile release(etc.filePath("os-release"));
        QVERIFY(release.open(QIODevice::WriteOnly) && release.write(os_release) == os_release.size());
        release.close();
        TestApp t;
        t.start([&](Settings& s, Timings&) {
            s.system_name = system;
            s.os_release_path = release.fileName();
        });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(TestApp::wait_for([&] { return t.app->display->waiting_text == text; }));
        QVERIFY(TestApp::wait_for([&] { return count_calls(phone, "devices -l") >= 4; }));
        QCOMPARE(t.app->display->waiting_text, text);
        QVERIFY(!t.app->session());
        QCOMPARE(int(t.log_messages().count(text)), logged ? 1 : 0);
        // Once usable it connects; the panel's own texts take over.
        phone.setDevices({{"SIM0001", "device"}});
        QVERIFY(t.wait_for_log("Device connected: SIM0001"));
    }

    void busy_or_not_ready_makes_no_listing_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("ready");
        QTest::newRow("busy") << true << true;
        QTest::newRow("no bridge anywhere") << false << false;
    }
    void busy_or_not_ready_makes_no_listing()
    {
        QFETCH(bool, busy);
        QFETCH(bool, ready);
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        QTemporaryDir no_bridge;
        if (ready)
            phone.activate();
        else
            qputenv("PATH", QFile::encodeName(no_bridge.path()));
        TestApp t;
        t.start();
        t.app->coinbox_downloading = busy;
        t.app->adb_ready = ready;
        t.app->device->auto_detect_device();
        QTest::qWait(800); // several poll periods
        QCOMPARE(count_calls(phone, "devices -l"), 0);
        QVERIFY(!t.app->session());
        // The chain is still alive: it lists as soon as the reason is gone. A bridge that
        // appears on PATH is taken up by the poll itself.
        t.app->coinbox_downloading = false;
        phone.activate();
        QVERIFY(t.wait_for_log("Device connected: SIM0001"));
        QVERIFY(t.app->adb_ready);
        QCOMPARE(int(t.log_messages().count("ADB found: " + PhoneSim::adbPath() +
                                            " (version 35.0.2-12147458, Android Debug Bridge 1.0.41)")),
                 ready ? 0 : 1);
    }

    void failed_listing_is_ignored_and_polling_goes_on()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.addFault("devices -l", 0, "", 3.0, 1); // outlives the listing's time-out once
        phone.activate();
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.devices_timeout_ms = 300; });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: SIM0001", 15000));
        for (const QString& m : t.log_messages())
            QVERIFY2(!m.contains("timed out"), qPrintable(m)); // the poll logs nothing of its own
    }

    // With a second entry listed adb refuses commands without a serial, so every phone command
    // names the phone worked with, and the other entry is reported once.
    void second_entry_data()
    {
        QTest::addColumn<QStringList>("listing"); // "SERIAL STATE"
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("notice");
        QTest::newRow("two phones") << QStringList{"R58N12ABCDE device", "f3a1c2d9 device"} << "R58N12ABCDE"
                                    << "Another phone is connected: f3a1c2d9 (working with R58N12ABCDE)";
        QTest::newRow("one waiting for USB debugging")
            << QStringList{"R58N12ABCDE device", "f3a1c2d9 unauthorized"} << "R58N12ABCDE"
            << "Phone f3a1c2d9 is waiting for USB debugging to be allowed";
        // The address entry reads the same ro.serialno: one phone, worked with over USB, no notice.
        QTest::newRow("same phone by USB and Wi-Fi")
            << QStringList{"28141FDH2000AB device", "192.168.1.20:5555 device"} << "28141FDH2000AB" << "";
    }
    void second_entry()
    {
        QFETCH(QStringList, listing);
        QFETCH(QString, current);
        QFETCH(QString, notice);
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("demo"));
        QList<QPair<QString, QString>> devices;
        for (const QString& d : listing)
            devices.append({d.section(' ', 0, 0), d.section(' ', 1)});
        phone.setDevices(devices);
        phone.activate();
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.connect_attempts = 1; });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: " + current));
        QVERIFY(TestApp::wait_for([&] { return follow_up_done(phone); }));
        QVERIFY(TestApp::wait_for([&] { return count_calls(phone, "devices -l") >= 5; }));
        QVERIFY(t.drain());

        QCOMPARE(shown_phone(*t.app)->device_info.get().value("ro.product.model"), QString("Pixel 7"));
        const QStringList calls = phone_calls(phone);
        QVERIFY(calls.size() >= 7); // four properties, the version, the statistics, the install state
        // With several entries listed the poll names each phone for the picker (its model, and
        // the serial of an address entry), once; everything else goes to the phone worked with.
        static const QRegularExpression picker_read("^-s \\S+ shell getprop ro\\.(product\\.model|serialno)$");
        for (const QString& c : calls)
            QVERIFY2(c.startsWith("-s " + current + " ") || picker_read.match(c).hasMatch(), qPrintable(c));
        QVERIFY(t.log_messages().contains("$ adb -s " + current + " shell getprop ro.product.model"));
        if (notice.isEmpty())
            QVERIFY(t.log_messages().filter("Another phone").isEmpty());
        else
            QCOMPARE(t.log_messages().count(notice), 1);
        for (const auto& [msg, lvl] : t.app->log_snapshot())
            if (msg == notice)
                QCOMPARE(lvl, LogLevel::Warning);
    }

    // A phone plugged in beside the one worked with (and listed before it) does not take its
    // place; the commands go to the phone shown.
    void the_poll_keeps_its_phone()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("demo"));
        PhoneSim second = phone.addPhone("f3a1c2d9");
        second.setProperty("ro.product.model", "Moto G54");
        phone.setDevices({{"f3a1c2d9", "device"}});
        phone.activate();
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.connect_attempts = 1; });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: f3a1c2d9"));
        QVERIFY(TestApp::wait_for([&] { return follow_up_done(phone); }));
        QVERIFY(t.drain());
        QCOMPARE(shown_phone(*t.app)->device_info.get().value("ro.product.model"), QString("Moto G54"));
        // One phone listed: every command still names it.
        for (const QString& c : phone_calls(phone))
            QVERIFY2(c.startsWith("-s f3a1c2d9 "), qPrintable(c));
        QVERIFY(t.log_messages().contains("$ adb -s f3a1c2d9 shell getprop ro.product.model"));

        phone.setDevices({{"R58N12ABCDE", "device"}, {"f3a1c2d9", "device"}});
        QVERIFY(t.wait_for_log("Another phone is connected: R58N12ABCDE (working with f3a1c2d9)"));
        QCOMPARE(t.app->take_phone().serial(), QString("f3a1c2d9"));
        phone.clearCalls();
        t.app->device->get_device_info(t.app->take_phone());
        QCOMPARE(shown_phone(*t.app)->device_info.get().value("ro.product.model"), QString("Moto G54"));
        QVERIFY(phone.calls().contains("-s f3a1c2d9 shell getprop ro.product.model"));
        QVERIFY(t.drain());
        QCOMPARE(t.log_messages().filter("Device connected").size(), 1);
    }

    void follow_up_stops_once_the_launcher_answers()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.addPackage("com.halvencor.brenvolauncher", "Brenvo", "4.2.0-deviceowner");
        phone.activate();
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(TestApp::wait_for([&] { return shown_phone(*t.app)->device_info.get().value("brenvo_version") == "4.2.0-deviceowner"; }));
        QCOMPARE(shown_phone(*t.app)->brenvo_flavor.get(), QString("deviceowner"));
        QTest::qWait(400);
        QCOMPARE(count_calls(phone, kVersionQuery), 1);
    }

    void follow_up_ends_when_the_phone_goes_away()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.activate();
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.connect_retry_ms = 300; });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(TestApp::wait_for([&] { return count_calls(phone, kVersionQuery) >= 1; }));
        phone.clearDevices();
        QVERIFY(t.wait_for_log("Device disconnected"));
        QVERIFY(t.drain());
        QTest::qWait(700);
        QVERIFY(count_calls(phone, kVersionQuery) < 10);
    }
};

QTEST_MAIN(TestDevicePoll)
#include "test_device_poll.moc"
