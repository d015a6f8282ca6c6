// A second adb server of another version on this computer: found in what adb prints, logged once.
#include "bridge/adb_server_notice.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "support/fixture_text.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// The line break at the end is part of the text, as adb prints it. One row below cuts it off to
// try the message without one.
const QString kMismatch = QStringLiteral("adb server version (40) doesn't match this client (41); killing...\n");

// Counts the warnings logged so far, or gives -1 as soon as one of them has another level. -1
// equals neither 0 nor 1, so a wrong level ends the waiting below and then fails the comparison.
int warnings_about_second_server(const TestApp& t)
{
    int n = 0;
    for (const auto& [message, level] : t.app->log_snapshot())
        if (message.startsWith("Another adb of a different version is running on this computer")) {
            if (level != LogLevel::Warning)
                return -1;
            ++n;
        }
    return n;
}
} // namespace

class TestServerMismatch : public QObject {
    Q_OBJECT
    QByteArray saved_path;

private slots:
    // Activating the phone simulator changes which adb is found through PATH. QTest calls cleanup
    // after a failed test as well, so the next one starts with the original value.
    void init() { saved_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", saved_path); }

    void found_in_what_adb_prints_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("client");
        QTest::newRow("recorded") << fixture_text("android/adb-server-version-mismatch.stderr.txt") << "40" << "41";
        // The message stands behind another line and has no line break at its end. Changing 40 to
        // 39 shows that the number is read from the text and not assumed.
        QTest::newRow("after other output")
            << "List of devices attached\n" + kMismatch.left(kMismatch.size() - 1).replace("40", "39") << "39" << "41";
        // Empty expectations mean that no mismatch may be found: a server that is merely starting
        // also prints to stderr, and that must not be taken for a second one.
        QTest::newRow("server cold, no second server")
            << fixture_text("android/adb-start-server.server-cold.stderr.txt") << QString() << QString();
        QTest::newRow("plain listing") << fixture_text("android/adb-devices.one-device.txt") << QString() << QString();
    }
    void found_in_what_adb_prints()
    {
        QFETCH(QString, output);
        QFETCH(QString, server);
        QFETCH(QString, client);
        const std::optional<ServerMismatch> found = find_server_mismatch(output);
        QCOMPARE(found.has_value(), !server.isEmpty());
        if (found) {
            QCOMPARE(found->server_version, server);
            QCOMPARE(found->client_version, client);
            // The path is the end of the line, with nothing after it, so the technician can copy
            // it as it stands.
            const QString line = server_mismatch_warning(*found, "/opt/tools/adb");
            QVERIFY(line.contains("the two will keep restarting each other"));
            QVERIFY(line.endsWith("This program uses /opt/tools/adb"));
        }
    }

    // The server start, the poll's listing and ordinary commands all may print it; the technician
    // reads it once, with the path of the adb this program runs.
    void logged_once_from_any_command()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.activate();
        PhoneSim::Fault every;
        every.stderrText = kMismatch;
        // The message is printed in addition to the normal answer. The commands keep working, as
        // adb_ready and the detected phone show later on.
        every.passThrough = true;
        for (const QString glob : {"start-server", "devices -l", "shell *"}) {
            every.glob = glob;
            phone.addFault(every);
        }
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        QVERIFY(t.app->adb_ready);
        // Waiting for "not 0" instead of "exactly 1" lets a line of the wrong level, counted as
        // -1, end the wait at once and reach the checks.
        QVERIFY(TestApp::wait_for([&] { return warnings_about_second_server(t) != 0; }));
        const auto lines = t.log_messages().filter("Another adb of a different version");
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().endsWith("This program uses " + t.app->bridge->get_adb_path()), qPrintable(lines.first()));
        t.app->bridge->run_adb(Phone("SIM0001"), {"shell", "getprop", "ro.product.model"});
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: SIM0001"));
        // At least three listings must have run, each printing the message again. Otherwise a
        // single warning would only show that there was a single occasion.
        QVERIFY(TestApp::wait_for([&] { return phone.calls().count("devices -l") >= 3; }));
        // Tasks still running, and log lines still queued for this thread, could bring a second
        // warning. Both have to be finished before the final count means anything.
        QVERIFY(t.drain());
        QCoreApplication::processEvents();
        QCOMPARE(warnings_about_second_server(t), 1);
    }

    // Without the start-up check, the first command that prints it is the one that reports it.
    void logged_from_an_ordinary_command()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.activate();
        PhoneSim::Fault once;
        once.glob = "shell *";
        once.stderrText = kMismatch;
        once.passThrough = true;
        // Only the first matching command prints the message, so the warning can come from nowhere
        // but the run_adb call below.
        once.count = 1;
        phone.addFault(once);
        TestApp t;
        t.start();
        QCOMPARE(t.app->bridge->run_adb(Phone("SIM0001"), {"shell", "getprop", "ro.product.model"}).exit_code, 0);
        // The warning may reach the log after run_adb has returned, hence the wait instead of a
        // direct comparison.
        QVERIFY(TestApp::wait_for([&] { return warnings_about_second_server(t) == 1; }));
    }
};

QTEST_MAIN(TestServerMismatch)
#include "test_server_mismatch.moc"
