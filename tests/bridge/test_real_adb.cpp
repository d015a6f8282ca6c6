// Against the real bridge client (Debian's adb) with no phone attached.
#include "support/test_app.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

// Checks the bridge code against an installed adb with no phone attached: finding adb, a poll that
// ends without a session, and a shell command that fails with adb's own words. The path found in
// initTestCase() is kept so that cleanupTestCase() can stop the server, which would otherwise
// outlive the test.
class TestRealAdb : public QObject {
    Q_OBJECT
    QString adb;

private slots:
    void initTestCase()
    {
        adb = QStandardPaths::findExecutable("adb");
        QVERIFY2(!adb.isEmpty(), "the adb package is not installed (make test installs it)");
        // This test must not see a phone the simulator or a developer left around.
        QVERIFY(qgetenv("BRENVO_SIM_STATE").isEmpty());
    }

    void cleanupTestCase()
    {
        // Stop the server this test started.
        if (!adb.isEmpty())
            QProcess::execute(adb, {"kill-server"});
    }

    void check_poll_and_run_without_a_phone()
    {
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.start_server_timeout_ms = 20000; tm.devices_timeout_ms = 20000; });
        t.app->bridge->check_adb();
        QVERIFY(t.app->adb_ready);
        QVERIFY(!t.app->bridge->get_adb_path().isEmpty());

        t.app->device->auto_detect_device();
        // The poll runs as a task; checked before it ends, the absence of a phone would prove
        // nothing.
        QVERIFY(TestApp::wait_for([&] { return t.app->running_tasks() == 0; }, 30000));
        QVERIFY(!t.app->session());
        QVERIFY(t.app->take_phone().serial().isEmpty());
        for (const QString& m : t.log_messages())
            QVERIFY2(!m.startsWith("Device connected"), qPrintable(m));

        const ProcessResult r = t.app->bridge->run_adb_host({"shell", "getprop", "ro.product.model"}, 30);
        QCOMPARE(r.exit_code, 1);
        QVERIFY2(r.stderr_text.contains("no devices/emulators found"), qPrintable(r.stderr_text));
        // Being the first message, it also shows that the check and the poll logged nothing. The
        // command is logged as plain adb, without its path.
        QCOMPARE(t.log_messages().first(), QString("$ adb shell getprop ro.product.model"));
    }
};

QTEST_MAIN(TestRealAdb)
#include "test_real_adb.moc"
