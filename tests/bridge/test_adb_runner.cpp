// Finding and running the bridge: where it is looked for, what is logged, how failures surface.
#include "support/fake_tool.h"
#include "support/test_app.h"
#include "bridge/bridge.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// Shell scripts named adb stand in for the real tool, placed in the app's tools folder or in a
// folder on PATH. What a script prints, writes to files and returns as exit status lets a test see
// which one ran, with which arguments, and what the bridge made of it. The scripts and the signal
// calls need a Unix-like system.
class TestAdbRunner : public QObject {
    Q_OBJECT
    QTemporaryDir path_dir;

    QString tools(TestApp& t) { return QDir(t.app->base_dir).filePath("platform-tools"); }

private slots:
    // Qt Test runs this after each test function and each data row, also after a failure. PATH
    // belongs to the whole process, so a change left in place would affect the next test.
    void cleanup() { restore_path(); }

    void tools_dir_wins_over_path()
    {
        TestApp t;
        t.start();
        write_script(tools(t), "adb", "echo tools");
        write_script(path_dir.path(), "adb", "echo path");
        set_path(path_dir.path());
        // Each script prints where it lies, so the output of the runs below shows which one was
        // really started, beyond the path reported here.
        QCOMPARE(t.app->bridge->get_adb_path(), QDir(tools(t)).filePath("adb"));
        QCOMPARE(t.app->bridge->run_adb_host({"version"}).stdout_text, QString("tools\n"));

        // Nothing is cached: once the tools folder is gone, PATH is used.
        QVERIFY(QFile::remove(QDir(tools(t)).filePath("adb")));
        QCOMPARE(t.app->bridge->run_adb_host({"version"}).stdout_text, QString("path\n"));
    }

    void missing_bridge_raises_without_log_line()
    {
        TestApp t;
        t.start();
        QTemporaryDir empty;
        set_path(empty.path(), true);
        // Set to true beforehand so that check_adb has to clear it; a flag that was false from the
        // start would prove nothing.
        t.app->adb_ready = true;
        t.app->bridge->check_adb();
        QVERIFY(!t.app->adb_ready);
        try {
            t.app->bridge->run_adb_host({"devices"});
            QFAIL("no error raised");
        } catch (const ToolNotFound& e) {
            QCOMPARE(QString(e.what()), QString("ADB not found"));
        }
        QVERIFY(t.log_messages().isEmpty());
    }

    void results_are_returned_whatever_the_exit_status_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<QString>("logged");

        QTest::newRow("success text with exit 1")
            << "echo Success; exit 1" << QStringList{"install", "-r", "a.apk"} << 1 << "Success\n" << ""
            << "$ adb install -r a.apk";
        // The script prints its argument count first. It must be 2; splitting at the spaces would
        // give 4. The log joins the arguments with plain spaces, so its line can't be split back
        // into them.
        QTest::newRow("argument with spaces arrives whole, logged unquoted")
            << "echo \"$#\"; for a; do echo \"[$a]\"; done" << QStringList{"shell", "echo hello world"} << 0
            << "2\n[shell]\n[echo hello world]\n" << "" << "$ adb shell echo hello world";
        // CRLF turns into one line feed, not two, and a lone CR into one as well: "a\r\nb\rc\n" is
        // read as "a\nb\nc\n". The backslashes are doubled so that the script's printf makes the
        // characters.
        QTest::newRow("CRLF and lone CR become LF")
            << "printf 'a\\r\\nb\\rc\\n'; printf 'e\\r\\n' >&2" << QStringList{"devices"} << 0 << "a\nb\nc\n"
            << "e\n" << "$ adb devices";
        QTest::newRow("streams stay apart")
            << "echo out; echo err >&2; exit 3" << QStringList{"shell", "exit", "3"} << 3 << "out\n" << "err\n"
            << "$ adb shell exit 3";
    }

    void results_are_returned_whatever_the_exit_status()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, args);
        TestApp t;
        t.start();
        write_script(tools(t), "adb", body);
        // A non-zero exit status comes back in the result and raises nothing; judging it is left
        // to the caller.
        const ProcessResult r = t.app->bridge->run_adb_host(args);
        QTEST(r.exit_code, "exit_code");
        QTEST(r.stdout_text, "out");
        QTEST(r.stderr_text, "err");
        QCOMPARE(r.combined(), r.stdout_text + r.stderr_text);
        const auto entries = t.app->log_snapshot();
        // Exactly one entry, also for exit status 1 or 3: such a status adds no error line.
        QCOMPARE(entries.size(), size_t(1));
        QTEST(entries[0].first, "logged");
        QCOMPARE(entries[0].second, LogLevel::Command);
    }

    void timeout_kills_the_child_and_logs()
    {
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.adb_timeout_unit_ms = 100; });
        const QString pid_file = QDir(t.dir.path()).filePath("pid");
        // exec lets sleep take over the shell's process id, so the id in the file is that of the
        // process that hangs.
        write_script(tools(t), "adb", QString("echo $$ > '%1'; exec sleep 30").arg(pid_file));
        QElapsedTimer clock;
        clock.start();
        try {
            t.app->bridge->run_adb_host({"shell", "sleep", "30"}, 5); // 5 x 100 ms
            QFAIL("no time-out raised");
        } catch (const CommandTimeout&) {
        }
        QVERIFY(clock.elapsed() < 5000);
        QStringList expected{"$ adb shell sleep 30", "Command timed out"};
        QCOMPARE(t.log_messages(), expected);
        QCOMPARE(t.app->log_snapshot().back().second, LogLevel::Error);
        QFile f(pid_file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const pid_t pid = f.readAll().trimmed().toInt();
        // Must come before the signal check: id 0 would address the test's own process group, and
        // the call would succeed.
        QVERIFY(pid > 0);
        // Signal 0 sends nothing and only tests whether the process exists. A killed child that
        // nobody has waited for still counts as existing, so -1 shows both steps were done.
        QCOMPARE(::kill(pid, 0), -1); // killed and reaped
    }

    void timeout_spares_the_server_the_command_started()
    {
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.adb_timeout_unit_ms = 1000; });
        const QString dir = t.dir.path();
        // Shaped like adb: the first command of a session starts the server, which puts itself
        // in a session of its own (setsid) with its streams closed, and serves every later
        // command; this command then hangs on the phone with a helper process of its own.
        write_script(tools(t), "adb", QString(
            "setsid sh -c 'echo $$ > \"%1/server\"; exec sleep 300' </dev/null >/dev/null 2>&1 &\n"
            "sleep 300 &\n"
            "echo \"$$ $!\" > \"%1/client\"\n"
            "wait\n").arg(dir));
        try {
            t.app->bridge->run_adb_host({"shell", "sleep", "300"}, 5); // 5 s: the stand-in starts both in time
            QFAIL("no time-out raised");
        } catch (const CommandTimeout&) {
        }
        QVERIFY(t.wait_for([&] { return pid_in_file(dir + "/server") > 0; }, 20000));
        const qint64 server = pid_in_file(dir + "/server");
        const qint64 client = pid_in_file(dir + "/client", 0);
        // The client file holds the script's own id and then that of its latest background job,
        // which is the plain sleep and not the server.
        const qint64 helper = pid_in_file(dir + "/client", 1);
        QVERIFY(client > 0 && helper > 0);
        QVERIFY(t.wait_for([&] { return !process_running(client) && !process_running(helper); }, 20000));
        QVERIFY(process_running(server)); // every phone's next command needs it
        ::kill(pid_t(server), SIGKILL);
        // The server outlives the command by design, so the test ends it itself; otherwise it
        // would sleep on for up to 300 seconds.
        QVERIFY(t.wait_for([&] { return !process_running(server); }, 20000));
    }

    void child_that_cannot_start_is_logged_and_raised()
    {
        TestApp t;
        t.start();
        const QString adb = write_script(tools(t), "adb", "echo never");
        // The file is still there but may not be executed, so the lookup succeeds and the start
        // fails. That raises CommandFailed, not the ToolNotFound of a missing bridge, and the
        // command line is logged before the error.
        QFile::setPermissions(adb, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        try {
            t.app->bridge->run_adb_host({"devices"});
            QFAIL("no error raised");
        } catch (const CommandFailed&) {
        }
        const QStringList lines = t.log_messages();
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], QString("$ adb devices"));
        QVERIFY2(lines[1].startsWith("Error: "), qPrintable(lines[1]));
    }

    void check_adb_starts_the_server_quietly()
    {
        TestApp t;
        t.start();
        const QString calls = QDir(t.dir.path()).filePath("calls");
        write_script(tools(t), "adb", QString("echo \"$*\" >> '%1'; echo '* daemon started successfully' >&2; exit 1").arg(calls));
        t.app->bridge->check_adb();
        // The script exits with 1 and writes to its error stream, yet adb counts as ready: the
        // exit status of start-server does not decide this.
        QVERIFY(t.app->adb_ready);
        QFile f(calls);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The script appends a line per call, so this proves a single call with that one argument.
        QCOMPARE(f.readAll(), QByteArray("start-server\n"));
        QVERIFY(t.log_messages().isEmpty());
    }
};

QTEST_MAIN(TestAdbRunner)
#include "test_adb_runner.moc"
