// The device poll against the simulated phone: connect, disconnect, prompts, pauses, failures.
#include "app/palette.h"
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace {
int count_calls(const PhoneSim& phone, const QString& call)
{
    return int(phone.calls().count(call));
}
const QString kVersionQuery = QStringLiteral("shell dumpsys package com.halvencor.brenvolauncher");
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
        QVERIFY(t.app->device_connected);
        QCOMPARE(t.app->current_device.get(), QString("SIM0001"));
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
        QVERIFY(TestApp::wait_for([&] { return count_calls(phone, kVersionQuery) >= 10; }));
        QVERIFY(TestApp::wait_for([&] { return count_calls(phone, "shell dumpsys account") >= 1; }));
        QVERIFY(t.drain());

        t.app->brenvo_installed = true;
        t.app->brenvo_flavor.set("normal");
        t.app->device_mode.set("normal");
        t.app->is_device_owner = true;
        const auto info = t.app->device_info.get();
        phone.clearDevices();
        QVERIFY(t.wait_for_log("Device disconnected"));
        QCOMPARE(level("Device disconnected"), LogLevel::Warning);
        QVERIFY(!t.app->device_connected);
        QVERIFY(t.app->current_device.get().isEmpty());
        QVERIFY(!t.app->brenvo_installed);
        QCOMPARE(t.app->brenvo_flavor.get(), QString());
        QCOMPARE(t.app->device_mode.get(), QString("unknown"));
        // The last phone's details stay until the next phone replaces them.
        QVERIFY(t.app->is_device_owner);
        QCOMPARE(t.app->device_info.get(), info);
        QVERIFY(TestApp::wait_for([&] { return t.app->device_indicator->text() == "\u25CF No Device"; }));
        QCOMPARE(t.log_messages().count("Device connected: SIM0001"), 1);
    }

    void first_of_two_devices_and_no_second_connect()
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
        QVERIFY(TestApp::wait_for([&] { return t.app->current_device.get() == "CCC333"; }));
        QTest::qWait(500);
        QCOMPARE(t.log_messages().filter("Device connected").size(), 1);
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
        QVERIFY(TestApp::wait_for([&] { return t.app->device->waiting_text == "\u26A0 Accept USB debugging prompt on phone"; }));
        QVERIFY(!t.app->device_connected);
        // Still there after further polls, and gone once the prompt was accepted.
        QVERIFY(TestApp::wait_for([&] { return count_calls(phone, "devices") >= 3; }));
        QCOMPARE(t.app->device->waiting_text, QString("\u26A0 Accept USB debugging prompt on phone"));
        QVERIFY(t.log_messages().filter("Device connected").isEmpty());
        phone.setDevices({{"SIM0001", "device"}});
        QVERIFY(t.wait_for_log("Device connected: SIM0001"));
    }

    void busy_or_not_ready_makes_no_listing_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("ready");
        QTest::newRow("busy") << true << true;
        QTest::newRow("bridge not ready") << false << false;
    }
    void busy_or_not_ready_makes_no_listing()
    {
        QFETCH(bool, busy);
        QFETCH(bool, ready);
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.activate();
        TestApp t;
        t.start();
        t.app->is_busy = busy;
        t.app->adb_ready = ready;
        t.app->device->auto_detect_device();
        QTest::qWait(800); // several poll periods
        QCOMPARE(count_calls(phone, "devices"), 0);
        QVERIFY(!t.app->device_connected);
        // The chain is still alive: it lists as soon as the reason is gone.
        t.app->is_busy = false;
        t.app->adb_ready = true;
        QVERIFY(t.wait_for_log("Device connected: SIM0001"));
    }

    void failed_listing_is_ignored_and_polling_goes_on()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.addFault("devices", 0, "", 3.0, 1); // outlives the listing's time-out once
        phone.activate();
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.devices_timeout_ms = 300; });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: SIM0001", 15000));
        for (const QString& m : t.log_messages())
            QVERIFY2(!m.contains("timed out"), qPrintable(m)); // the poll logs nothing of its own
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
        QVERIFY(TestApp::wait_for([&] { return t.app->device_info.get().value("brenvo_version") == "4.2.0-deviceowner"; }));
        QCOMPARE(t.app->brenvo_flavor.get(), QString("deviceowner"));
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
