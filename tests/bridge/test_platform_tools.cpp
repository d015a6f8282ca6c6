// Fetching the platform tools when no bridge is found: start-up end to end against a local
// download site, the failure paths, hostile archives and two attempts at once.
#include "support/archive_builder.h"
#include "support/fake_tool.h"
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "support/test_http_server.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "setup/setup_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QFrame>
#include <QTest>
#include <sys/stat.h>

namespace {
// Drives the download of the platform tools through an application object, with a local HTTP
// server as the site and a phone simulator behind the downloaded adb. The server, the simulator
// and their folders are shared by the tests, so a test sets the reply for the archive's path
// before it starts its own TestApp. PATH points at an empty folder before a test and is restored
// after it. The tests follow an attempt through log lines, files, permissions, the setup page's
// widgets and the calls the simulator recorded.
const QByteArray LINUX_ZIP = "/android/repository/platform-tools-latest-linux.zip";
// Given to the simulator once and then expected in the "Device connected" log line, which shows
// that the poll reached the simulated phone.
const QString SERIAL = "R58M12ABCDE";

// The bridge put into the archive: a stand-in that hands every call to the phone simulator
// (the simulator needs its own folder beside it, so the archive cannot hold a plain copy).
QByteArray bridge_script()
{
    // exec replaces the shell, so the simulator's output and exit status reach the caller
    // directly. "$@" in quotes passes the arguments on unchanged, even those with spaces.
    return "#!/bin/sh\nexec '" + QFile::encodeName(PhoneSim::adbPath()) + "' \"$@\"\n";
}

// Builds a complete archive. adb and fastboot both go in with mode 0644, so the start-up test can
// tell that adb alone is made executable.
QByteArray tools_zip(const QByteArray& adb = bridge_script())
{
    return archive_bytes(ArchiveFormat::Zip,
                         {ArchiveMember::dir("platform-tools/"),
                          // Stored without execute bits, as archives made elsewhere often are.
                          ArchiveMember::file("platform-tools/adb", adb, 0644),
                          ArchiveMember::file("platform-tools/fastboot", "#!/bin/sh\n", 0644),
                          ArchiveMember::file("platform-tools/source.properties", "Pkg.Revision=35.0.2\n")});
}

// Gives the permission bits, including setuid, setgid and sticky. If stat fails the result is
// 0xffffffff, which no value masked with 07777 can equal, so a comparison with 0755 fails for a
// missing file too.
unsigned mode_of(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0xffffffffu;
}
} // namespace

class TestPlatformTools : public QObject {
    Q_OBJECT
    TestHttpServer site;
    QTemporaryDir no_bridge; // PATH points here: no bridge anywhere
    // Declared before phone, so it is destroyed after it and the simulator's folder outlives the
    // simulator object.
    QTemporaryDir phone_state;
    std::unique_ptr<PhoneSim> phone;

    // An application whose download site is the local server, on a pretended Linux.
    void start(TestApp& t, const QString& system = "Linux", const QString& base_dir = {})
    {
        t.start([&](Settings& s, Timings& tm) {
            // Replaces the whole settings object, so the single overrides have to come after it.
            s = t.settings(site.base_url());
            s.system_name = system;
            // An empty base_dir keeps the folder that t.settings() chose. The hostile archive test
            // passes its own, to be able to look around it.
            if (!base_dir.isEmpty())
                s.base_dir = base_dir;
            tm.download_timeout_ms = 5000;
        });
    }

private slots:
    // Runs once, before the other tests. The phone made here and the environment variable that
    // leads the simulator to its state stay in place for all of them.
    void initTestCase()
    {
        QVERIFY2(site.ok(), qPrintable(site.error()));
        QVERIFY(QFileInfo(PhoneSim::adbPath()).isExecutable());
        phone = std::make_unique<PhoneSim>(phone_state.path());
        QVERIFY(phone->makePhone("demo"));
        phone->setDevice(SERIAL);
        // Not activate(): the simulator must not be on PATH, only reachable through the archive.
        qputenv("BRENVO_SIM_STATE", QFile::encodeName(phone_state.path()));
    }

    // Qt Test calls this before each test and each data row, and cleanup() afterwards even if the
    // test failed, so a PATH changed inside a test does not reach the next one.
    void init() { set_path(no_bridge.path(), true); }
    void cleanup() { restore_path(); }

    void start_up_without_a_bridge_fetches_it()
    {
        site.set_file(LINUX_ZIP, tools_zip());
        // The calls are compared from the first one on at the end, so calls from earlier use must
        // be gone.
        phone->clearCalls();
        TestApp t;
        start(t);
        t.app->initial_setup();
        QVERIFY(t.wait_for_log("ADB tools installed!", 20000));
        QVERIFY(t.drain());

        const QStringList lines = t.log_messages();
        // Fixes the order of the opening lines: version, platform, then the notice that a download
        // starts.
        QCOMPARE(lines.mid(0, 3), (QStringList{"Brenvo Device Manager v3.0.0", "Platform: Linux",
                                               "ADB not found - downloading automatically..."}));
        QVERIFY(!lines.contains("Failed to download ADB tools"));
        const auto entries = t.app->log_snapshot();
        // Looks up the entry to check its level as well as its text. The wait above has already
        // seen the message, which the dereference of the result relies on.
        const auto installed = std::find_if(entries.begin(), entries.end(),
                                            [](const auto& e) { return e.first == "ADB tools installed!"; });
        QCOMPARE(installed->second, LogLevel::Success);

        const QString adb = QDir(t.app->tools_dir).filePath("adb");
        // The archive stored adb with 0644, so the execute bits were added after unpacking.
        QCOMPARE(mode_of(adb), 0755u);
        QCOMPARE(mode_of(QDir(t.app->tools_dir).filePath("fastboot")), 0644u); // others as unpacked
        // The downloaded archive is removed once it has been unpacked.
        QVERIFY(!QFileInfo::exists(QDir(t.app->base_dir).filePath("platform-tools.zip")));
        QVERIFY(t.app->adb_ready);
        QCOMPARE(t.app->bridge->get_adb_path(), adb);
        // The version lists were asked for as well.
        QCOMPARE(site.hits("/programs/launcher/deviceowner/version4/"), 1);
        // These counts are absolute, while later tests subtract a count taken before. They hold
        // because this test runs first; an earlier test that calls initial_setup() could raise
        // them.
        QCOMPARE(site.hits("/programs/launcher/"), 1);
        // The progress row was put away again.
        QVERIFY(t.wait_for([&] { return !t.app->progress_frame->isVisible(); }));

        // The next poll finds the phone with the unpacked bridge.
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: " + SERIAL));
        // Both went through the unpacked bridge.
        QCOMPARE(phone->calls().mid(0, 2), (QStringList{"start-server", "devices -l"}));
    }

    void failed_attempts_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("serve"); // "zip", "404", "garbage", "zip without adb"
        // True if a "Download failed: " line is expected, which sets a failed transfer apart from
        // a failure after it.
        QTest::addColumn<bool>("download_error_logged");
        QTest::addColumn<bool>("archive_left");

        // The site serves a good archive here, so the system's name is the one reason left for the
        // failure.
        QTest::newRow("system without an archive") << "Plan9" << "zip" << false << false;
        QTest::newRow("archive missing on the site") << "Linux" << "404" << true << false;
        // The transfer itself succeeds, so no download error is logged, and the file that cannot
        // be unpacked stays on disk.
        QTest::newRow("download is not an archive") << "Linux" << "garbage" << false << true;
        // This archive unpacks and is removed, yet the attempt counts as failed because it brought
        // no adb.
        QTest::newRow("archive without adb") << "Linux" << "zip without adb" << false << false;
    }

    void failed_attempts()
    {
        QFETCH(QString, system);
        QFETCH(QString, serve);
        QFETCH(bool, download_error_logged);
        QFETCH(bool, archive_left);
        if (serve == "zip")
            site.set_file(LINUX_ZIP, tools_zip());
        else if (serve == "404")
            site.set_status(LINUX_ZIP, 404);
        else if (serve == "garbage")
            site.set_file(LINUX_ZIP, "<html>Service unavailable</html>");
        else
            site.set_file(LINUX_ZIP, archive_bytes(ArchiveFormat::Zip, {ArchiveMember::file("platform-tools/fastboot", "x")}));
        // The site is shared with the other tests and rows, so the Plan9 row compares with this
        // count instead of zero.
        const int requests_before = site.requests().size();

        TestApp t;
        start(t, system);
        // Calls the download step directly instead of initial_setup(), so the rows cover this step
        // alone.
        t.app->run_task([&] { t.app->bridge->_auto_download_adb(); });
        QVERIFY(t.wait_for_log("Failed to download ADB tools"));
        QVERIFY(t.drain());
        QVERIFY(!t.app->adb_ready);
        QVERIFY(!t.log_messages().contains("ADB tools installed!"));
        bool download_error = false;
        for (const QString& m : t.log_messages())
            download_error |= m.startsWith("Download failed: ");
        QCOMPARE(download_error, download_error_logged);
        QCOMPARE(QFileInfo::exists(QDir(t.app->base_dir).filePath("platform-tools.zip")), archive_left);
        if (system == "Plan9")
            QCOMPARE(site.requests().size(), requests_before); // no network access at all
        // Waited for, since the row may be hidden a little after the log line appears. A failed
        // attempt has to put it away just like a successful one.
        QVERIFY(t.wait_for([&] { return !t.app->progress_frame->isVisible(); }));
    }

    // Offline: the download fails, the log and the phone panel say what else works, and an adb
    // installed afterwards (on PATH) is taken up by the next poll without a restart.
    void adb_installed_after_a_failed_download_is_taken_up_data()
    {
        QTest::addColumn<QByteArray>("os_release");
        QTest::addColumn<QString>("way"); // the advice's first line; {base} stands for the data folder
        // The system's ID decides the advice: debian gets an apt command, while fedora in the next
        // row is told to unpack the tools into the data folder.
        QTest::newRow("Debian") << QByteArray("PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n")
                                << "Install it with: sudo apt install adb android-sdk-platform-tools-common";
        QTest::newRow("Fedora") << QByteArray("NAME=\"Fedora Linux\"\nID=fedora\n")
                                << "Unpack the platform tools into {base}";
    }
    void adb_installed_after_a_failed_download_is_taken_up()
    {
        QFETCH(QByteArray, os_release);
        QFETCH(QString, way);
        site.set_status(LINUX_ZIP, 404);
        QTemporaryDir etc;
        QFile release(etc.filePath("os-release"));
        QVERIFY(release.open(QIODevice::WriteOnly) && release.write(os_release) == os_release.size());
        // Closed before the application starts, so the buffered text is on disk when the file is
        // read.
        release.close();
        TestApp t;
        // Does not use start(), because the path of the os-release file has to be set too.
        t.start([&](Settings& s, Timings& tm) {
            s = t.settings(site.base_url());
            s.system_name = "Linux";
            s.os_release_path = release.fileName();
            tm.download_timeout_ms = 5000;
        });
        t.app->initial_setup();
        QVERIFY(t.wait_for_log("Failed to download ADB tools", 20000));
        // The data folder is known just after the start, so the placeholder is filled in here. The
        // Debian row has none and stays as it is.
        const QString advice = way.replace("{base}", t.app->base_dir) +
                               "\nThe program picks it up by itself, without a restart.";
        QVERIFY(t.wait_for_log(advice));
        QStringList lines = t.log_messages();
        QVERIFY(lines.contains("Data folder: " + t.app->base_dir));
        // The advice must directly follow the failure line. value() gives an empty string past the
        // end, so a missing line fails the comparison instead of reading out of range.
        QCOMPARE(lines.value(lines.indexOf("Failed to download ADB tools") + 1), advice);

        t.app->device->auto_detect_device();
        SetupPage& page = *t.app->setup;
        // isHidden() reports the widget's own state; isVisible() would also be false while the
        // window around it is not shown.
        QVERIFY(t.wait_for([&] { return !page.retry_adb_btn->isHidden(); }));
        QCOMPARE(t.app->device->waiting_text, QString("\u26A0 ADB not found"));
        QCOMPARE(page.adb_advice_label->text(), advice);
        QVERIFY(!page.adb_advice_label->isHidden());
        QCOMPARE(page.retry_adb_btn->text(), QString("Retry download"));

        // The technician installs adb from the distribution: it appears on PATH.
        phone->clearCalls();
        // No further call to auto_detect_device(): the polling already under way has to notice the
        // new PATH.
        set_path(PhoneSim::simulatorDir());
        QVERIFY(t.wait_for_log("Device connected: " + SERIAL));
        QVERIFY(t.app->adb_ready);
        const QString found = "ADB found: " + PhoneSim::adbPath() + " (version 35.0.2-12147458, Android Debug Bridge 1.0.41)";
        QVERIFY(t.log_messages().contains(found));
        QVERIFY(t.wait_for([&] { return page.retry_adb_btn->isHidden() && page.adb_advice_label->isHidden(); }));
        // The order matters: the server is started, the version is asked for the log line, then
        // the devices are listed.
        QCOMPARE(phone->calls().mid(0, 3), (QStringList{"start-server", "version", "devices -l"}));
        // Later polls list without looking again, logging again or asking the version again.
        QVERIFY(t.wait_for([&] { return phone->calls().count("devices -l") >= 3; }));
        // The cast gives both sides of QCOMPARE the same type, because count() returns a wider
        // integer in Qt 6.
        QCOMPARE(int(t.log_messages().count(found)), 1);
        QCOMPARE(int(phone->calls().count("version")), 1);
        QCOMPARE(int(phone->calls().count("start-server")), 1);
    }

    void retry_download_after_a_failure()
    {
        site.set_status(LINUX_ZIP, 404);
        TestApp t;
        start(t);
        t.app->run_task([&] { t.app->bridge->_auto_download_adb(); });
        QVERIFY(t.wait_for_log("Failed to download ADB tools"));
        QVERIFY(t.drain());
        t.app->device->auto_detect_device();
        SetupPage& page = *t.app->setup;
        QVERIFY(t.wait_for([&] { return !page.retry_adb_btn->isHidden(); }));

        // The same path now answers with a good archive, so the retry succeeds without a restart
        // of the application.
        site.set_file(LINUX_ZIP, tools_zip());
        page.retry_adb_btn->click();
        // Checked without waiting: the click itself has to hide the button, before the download
        // ends.
        QVERIFY(page.retry_adb_btn->isHidden());
        QVERIFY(t.wait_for_log("ADB tools installed!", 20000));
        QVERIFY(t.wait_for_log("Device connected: " + SERIAL));
        QVERIFY(page.retry_adb_btn->isHidden());
        QVERIFY(page.adb_advice_label->isHidden());
        // The one failure is the first attempt's; the retry added none.
        QCOMPARE(int(t.log_messages().count("Failed to download ADB tools")), 1);
    }

    void hostile_archive_stays_inside_base_dir()
    {
        // The names climb out of the folder, start at the root, or go through a link. From
        // base/platform-tools the link's target ../../ is the folder around base, so following it
        // would put planted there. The good adb lets the attempt succeed despite the other
        // members.
        site.set_file(LINUX_ZIP,
                      archive_bytes(ArchiveFormat::Zip,
                                    {ArchiveMember::file("../evil", "x"), ArchiveMember::file("/abs", "x"),
                                     ArchiveMember::symlink("platform-tools/out", "../../"),
                                     ArchiveMember::file("platform-tools/out/planted", "x"),
                                     ArchiveMember::file("platform-tools/adb", bridge_script(), 0644)}));
        QTemporaryDir around;
        // base is the sole entry of an otherwise empty folder, so a file written one level too
        // high shows up in the listing below.
        const QString base = around.filePath("base");
        QDir().mkpath(base);
        TestApp t;
        start(t, "Linux", base);
        t.app->run_task([&] { t.app->bridge->_auto_download_adb(); });
        QVERIFY(t.wait_for_log("ADB tools installed!"));
        QCOMPARE(QDir(around.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"base"});
        // Both names are kept but land inside base: ../evil becomes base/evil and /abs becomes
        // base/abs.
        QVERIFY(QFileInfo(base + "/evil").isFile());
        QVERIFY(QFileInfo(base + "/abs").isFile());
        QVERIFY(!QFileInfo(base + "/platform-tools/out").isSymbolicLink());
    }

    void two_attempts_at_once_download_once()
    {
        TestHttpServer::Reply slow;
        slow.body = tools_zip();
        slow.delay_ms = 300; // long enough for the second attempt to start meanwhile
        site.set(LINUX_ZIP, slow);
        // Earlier tests have already fetched this path, so the difference is what counts.
        const int hits_before = site.hits(LINUX_ZIP);
        TestApp t;
        start(t);
        t.app->run_task([&] { t.app->bridge->_auto_download_adb(); });
        t.app->run_task([&] { t.app->bridge->_download_adb_sync(); }); // a wizard's attempt
        QVERIFY(t.drain());
        // Two attempts, one request: the second must neither fetch the archive again nor report a
        // failure while the first is still running.
        QCOMPARE(site.hits(LINUX_ZIP) - hits_before, 1);
        QVERIFY(t.app->adb_ready);
        QVERIFY(t.log_messages().contains("ADB tools installed!"));
        for (const QString& m : t.log_messages())
            QVERIFY2(!m.startsWith("Download failed"), qPrintable(m));
        QVERIFY(!QFileInfo::exists(QDir(t.app->base_dir).filePath("platform-tools.zip")));
        QCOMPARE(mode_of(QDir(t.app->tools_dir).filePath("adb")), 0755u);
    }
};

QTEST_MAIN(TestPlatformTools)
#include "test_platform_tools.moc"
