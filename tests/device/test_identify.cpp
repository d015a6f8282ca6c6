// "Identify": which commands wake and vibrate a phone by its Android version, and how an answer
// is judged; against a simulated phone, what is logged when the phone refuses.
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "device/identify.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QTemporaryDir>
#include <QTest>

class TestIdentify : public QObject {
    Q_OBJECT
private slots:
    void vibration_by_android_version_data()
    {
        QTest::addColumn<int>("sdk");
        QTest::addColumn<QString>("command");
        QTest::newRow("Android 10") << 29 << "shell cmd vibrator vibrate -f 1000";
        QTest::newRow("Android 11") << 30 << "shell cmd vibrator vibrate -f 1000";
        QTest::newRow("Android 12") << 31 << "shell cmd vibrator_manager synced -f oneshot 1000";
        QTest::newRow("Android 14") << 34 << "shell cmd vibrator_manager synced -f oneshot 1000";
    }
    void vibration_by_android_version()
    {
        QFETCH(int, sdk);
        QTEST(vibrate_command(sdk).join(' '), "command");
        QCOMPARE(wake_screen_command().join(' '), QString("shell input keyevent KEYCODE_WAKEUP"));
    }

    // Success prints nothing; anything else is the phone's refusal, its first line told.
    void answers_data()
    {
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("taken") << 0 << "" << "" << "";
        QTest::newRow("no such service on 12+") << 20 << "" << "cmd: Can't find service: vibrator\n"
                                                << "cmd: Can't find service: vibrator";
        QTest::newRow("refused with exit 0") << 0 << "Error: Unknown option: -f\nusage\n" << "" << "Error: Unknown option: -f";
        QTest::newRow("silent failure") << 255 << "" << "" << "exit status 255";
    }
    void answers()
    {
        QFETCH(int, exit_code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        ProcessResult r;
        r.exit_code = exit_code;
        r.stdout_text = out;
        r.stderr_text = err;
        QTEST(identify_refusal(r), "refusal");
    }

    // An Android 11 phone wakes and vibrates through the old service; a phone whose vibration
    // service is missing says so in the log, with its own line.
    void on_a_phone()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.setAndroidVersion(30);
        phone.setDevice("SIM0001");
        phone.activate();
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        t.app->device->identify_phone(Phone("SIM0001"));
        QVERIFY(TestApp::wait_for([&] { return phone.vibrations() == QStringList{"vibrator 1000"}; }, 20000));
        QCOMPARE(phone.keyEvents(), QStringList{"KEYCODE_WAKEUP"});

        phone.setAndroidVersion(33);
        phone.addFault("shell cmd vibrator_manager*", 20, "cmd: Can't find service: vibrator_manager\n");
        t.app->device->identify_phone(Phone("SIM0001"));
        QVERIFY(t.wait_for_log("Vibration not available: cmd: Can't find service: vibrator_manager", 20000));
        QCOMPARE(phone.keyEvents().size(), 2);
        QVERIFY(t.drain());
    }
};

QTEST_MAIN(TestIdentify)
#include "test_identify.moc"
