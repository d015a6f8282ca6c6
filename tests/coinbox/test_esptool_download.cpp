// Finding the flashing tool, and fetching it when it is missing: the not-installed page, the
// archive per system, unpacking without the top folder, and the failure paths.
#include "support/archive_builder.h"
#include "support/fake_tool.h"
#include "support/test_app.h"
#include "support/test_http_server.h"
#include "coinbox/coinbox_page.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <sys/stat.h>

namespace {
// Paths on the test server, without host or port; the same strings key set_file, set_status and
// hits. The archive paths below are built from RELEASES while the program starts, so it has to
// stay first among them.
const QByteArray RELEASES = "/espressif/esptool/releases/download/v4.11.0/";
const QByteArray LINUX_TAR = RELEASES + "esptool-v4.11.0-linux-amd64.tar.gz";
const QByteArray WINDOWS_ZIP = RELEASES + "esptool-v4.11.0-windows-amd64.zip";
const QByteArray MAC_ARM_TAR = RELEASES + "esptool-v4.11.0-macos-arm64.tar.gz";
const QByteArray LINUX_AARCH64_TAR = RELEASES + "esptool-v4.11.0-linux-aarch64.tar.gz";
const QByteArray LINUX_ARMV7_TAR = RELEASES + "esptool-v4.11.0-linux-armv7.tar.gz";

// Keeps the twelve permission bits and drops the file type. A path that stat cannot reach gives
// 0xffffffff, which no masked mode can equal, so a missing file fails the comparison instead of
// passing as mode 0.
unsigned mode_of(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0xffffffffu;
}

// A file that cannot be opened reads as an empty string, the same as an empty file, so compare
// only against text that is not empty.
QString read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

// Each test lays an answer on the local server, starts a TestApp whose settings point there,
// presses the page's buttons and then looks at the disk, the log and the dialogs. The server is
// one member for the whole run: request counts are therefore compared with a count taken
// beforehand, and every test that depends on an answer sets its own.
class TestEsptoolDownload : public QObject {
    Q_OBJECT
    TestHttpServer site;
    QTemporaryDir empty_path; // PATH points here: no flashing tool anywhere

    void start(TestApp& t, const QString& system = "Linux", const QString& machine = "x86_64")
    {
        t.start([&](Settings& s, Timings&) {
            // The whole settings object is replaced first; naming the system and machine before
            // this line would lose them.
            s = t.settings(site.base_url());
            s.system_name = system;
            s.machine = machine;
        });
    }

    // True means that the work has ended, not that it succeeded: a 404 returns true as well, so
    // callers check the log or esptool_ready themselves.
    bool install(TestApp& t)
    {
        t.app->coinbox->download_tools_btn->click();
        return t.wait_for([&] { return !t.app->is_busy && t.app->running_tasks() == 0; }, 20000);
    }

private slots:
    // When this fails, Qt Test runs none of the test functions, so a server that did not start is
    // reported once.
    void initTestCase() { QVERIFY2(site.ok(), qPrintable(site.error())); }
    // Qt Test calls this before each data row too, so a tool that one row puts on PATH is not
    // found by the next.
    void init() { set_path(empty_path.path(), true); }
    // Runs even after a failed check. QVERIFY leaves the test function at once, so a restore at
    // the end of a test body would be skipped.
    void cleanup() { restore_path(); }

    void tar_release_unpacks_without_its_top_folder()
    {
        // Each member stands for one rule: a tool stored without execute bits, a file with bits of
        // its own, a deeper folder, a file beside the top folder, a link that stays inside, a link
        // that leads out, and a name that climbs. Without its top folder the last name would be
        // ../../climb.
        site.set_file(LINUX_TAR, archive_bytes(ArchiveFormat::TarGz, {
            ArchiveMember::dir("esptool-linux-amd64/"),
            ArchiveMember::file("esptool-linux-amd64/esptool", "#!/bin/sh\necho tool\n", 0600),
            ArchiveMember::file("esptool-linux-amd64/espefuse", "#!/bin/sh\n", 0750),
            ArchiveMember::file("esptool-linux-amd64/sub/file", "deep"),
            ArchiveMember::file("beside-the-folder.txt", "not unpacked"),
            ArchiveMember::symlink("esptool-linux-amd64/tool-link", "esptool"),
            ArchiveMember::symlink("esptool-linux-amd64/escape", "../../outside"),
            ArchiveMember::file("esptool-linux-amd64/../../../climb", "stays inside"),
        }));
        TestApp t;
        start(t);
        // The page took its not-installed form: nothing but the message and the button.
        QVERIFY(t.app->coinbox->no_esptool_frame);
        // The port list is built only with the installed form, so a null pointer here tells which
        // form the page took.
        QVERIFY(!t.app->coinbox->esp_port_combo);
        QCOMPARE(t.app->coinbox->download_tools_btn->text(), QString("\u2B07  Download Flash Tools"));
        QVERIFY(install(t));

        const QDir tools(t.app->esptool_dir);
        QCOMPARE(read(tools.filePath("esptool")), QString("#!/bin/sh\necho tool\n"));
        // Stored as 0600, found as 0755: the tool has to be executable whatever the archive says,
        // while espefuse below keeps its 0750.
        QCOMPARE(mode_of(tools.filePath("esptool")), 0755u);
        QCOMPARE(mode_of(tools.filePath("espefuse")), 0750u); // stored bits kept
        QCOMPARE(read(tools.filePath("sub/file")), QString("deep"));
        // The archive stores the relative target "esptool"; symLinkTarget() gives the absolute
        // path, hence the comparison with a full one.
        QCOMPARE(QFileInfo(tools.filePath("tool-link")).symLinkTarget(), tools.filePath("esptool"));
        // exists() follows links and is false for a dangling one, so isSymLink() is needed to show
        // that the link itself was not created either.
        QVERIFY(!QFileInfo(tools.filePath("escape")).exists() && !QFileInfo(tools.filePath("escape")).isSymLink());
        QVERIFY(!QFileInfo::exists(tools.filePath("beside-the-folder.txt")));
        QVERIFY(!QFileInfo::exists(QDir(t.app->base_dir).filePath("beside-the-folder.txt")));
        QVERIFY(!QFileInfo::exists(QDir(t.app->base_dir).filePath("climb")));
        // The downloaded archive is removed once it has been unpacked.
        QVERIFY(!QFileInfo::exists(QDir(t.app->base_dir).filePath("esptool.tar.gz")));

        QVERIFY(t.app->esptool_ready);
        QCOMPARE(t.app->coinbox->get_esptool_path(), tools.filePath("esptool"));
        const QStringList log = t.log_messages();
        // Compared from the download line to the end, so start-up messages do not matter but an
        // extra line after "ESPTool installed!" would fail.
        QCOMPARE(log.mid(log.indexOf("Downloading esptool v4.11.0...")),
                 (QStringList{"Downloading esptool v4.11.0...", "Extracting...", "ESPTool installed!"}));
        // The dialog may come up after the last task has ended, so it gets a wait of its own.
        QVERIFY(t.wait_for([&] { return !t.dialogs->texts("info").isEmpty(); }));
        QCOMPARE(t.dialogs->shown().last().title, QString("Success"));
        QCOMPARE(t.dialogs->texts("info"), QStringList{"ESPTool installed!\nRestart app to enable Coinbox tab."});
        // The page keeps its form until the next start.
        QVERIFY(!t.app->coinbox->esp_port_combo);
    }

    // The reported machine is not always the one in the file name: Windows on ARM64 takes the
    // amd64 zip, aarch64 on Darwin takes macos-arm64, and armv7l takes armv7.
    void zip_release_on_windows_and_tar_on_apple_silicon_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QByteArray>("url");
        // The format travels as an int, which a test column holds without further declarations,
        // and is cast back when the archive is built.
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("archive");
        QTest::newRow("Windows") << "Windows" << "ARM64" << WINDOWS_ZIP << int(ArchiveFormat::Zip) << "esptool.zip";
        QTest::newRow("macOS aarch64") << "Darwin" << "aarch64" << MAC_ARM_TAR << int(ArchiveFormat::TarGz) << "esptool.tar.gz";
        QTest::newRow("Linux aarch64") << "Linux" << "aarch64" << LINUX_AARCH64_TAR << int(ArchiveFormat::TarGz) << "esptool.tar.gz";
        QTest::newRow("Linux armv7l") << "Linux" << "armv7l" << LINUX_ARMV7_TAR << int(ArchiveFormat::TarGz) << "esptool.tar.gz";
    }
    void zip_release_on_windows_and_tar_on_apple_silicon()
    {
        QFETCH(QString, system);
        QFETCH(QString, machine);
        QFETCH(QByteArray, url);
        QFETCH(int, format);
        QFETCH(QString, archive);
        site.set_file(url, archive_bytes(ArchiveFormat(format), {
            ArchiveMember::dir("esptool-any/"),
            ArchiveMember::file("esptool-any/esptool", "tool", 0644),
            ArchiveMember::file("esptool-any/LICENSE", "text"),
            ArchiveMember::file("top.txt", "skipped"),
        }));
        const int before = site.hits(url);
        TestApp t;
        start(t, system, machine);
        QVERIFY(install(t));
        // Exactly one request for the expected address. Had the app picked another system's
        // archive, the difference would be 0.
        QCOMPARE(site.hits(url) - before, 1);
        QVERIFY(t.log_messages().contains("ESPTool installed!"));
        QCOMPARE(read(QDir(t.app->esptool_dir).filePath("LICENSE")), QString("text"));
        QVERIFY(!QFileInfo::exists(QDir(t.app->esptool_dir).filePath("top.txt")));
        QVERIFY(!QFileInfo::exists(QDir(t.app->base_dir).filePath(archive)));
    }

    void a_second_press_while_busy_does_nothing()
    {
        TestApp t;
        start(t);
        t.app->is_busy = true; // a firmware download holds the flag
        const int before = site.hits(LINUX_TAR);
        t.app->coinbox->download_tools_btn->click();
        // The count and the log are read after draining, so that a download begun slightly later
        // than the click would still show.
        QVERIFY(t.drain());
        QCOMPARE(site.hits(LINUX_TAR), before);
        QVERIFY(!t.log_messages().contains("Downloading esptool v4.11.0..."));
        // The flag belongs to the other job, so a refused press must not clear it.
        QVERIFY(t.app->is_busy);
    }

    void failures_keep_the_tool_missing_data()
    {
        QTest::addColumn<QByteArray>("body"); // empty: 404
        // Only a body that cannot be unpacked leaves esptool.tar.gz behind; after a 404, or after
        // unpacking without finding the tool, no archive remains.
        QTest::addColumn<bool>("archive_left");
        QTest::addColumn<QString>("failure"); // empty: any "Download failed: " line
        QTest::newRow("missing on the site") << QByteArray() << false << "";
        QTest::newRow("not an archive") << QByteArray("<html>rate limited</html>") << true << "";
        // One folder deeper than the releases: everything unpacks, but not where the tool belongs.
        QTest::newRow("nested one folder deeper")
            << archive_bytes(ArchiveFormat::TarGz, {ArchiveMember::dir("outer/"), ArchiveMember::dir("outer/esptool-linux-amd64/"),
                                                    ArchiveMember::file("outer/esptool-linux-amd64/esptool", "#!/bin/sh\n", 0755)})
            << false << "Download failed: esptool not in archive";
        // Unpacking itself works here and yields espefuse; the failure comes from the check for
        // esptool afterwards.
        QTest::newRow("an archive without the tool")
            << archive_bytes(ArchiveFormat::TarGz, {ArchiveMember::file("esptool-linux-amd64/espefuse", "#!/bin/sh\n", 0755)})
            << false << "Download failed: esptool not in archive";
    }
    void failures_keep_the_tool_missing()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, archive_left);
        QFETCH(QString, failure);
        // All rows use the same address, so each one replaces the answer left by the row before.
        // An empty body stands for the 404 and cannot stand for an empty file.
        if (body.isEmpty())
            site.set_status(LINUX_TAR, 404);
        else
            site.set_file(LINUX_TAR, body);
        TestApp t;
        start(t);
        QVERIFY(install(t));
        const QStringList log = t.log_messages();
        QVERIFY(log.last().startsWith("Download failed: "));
        if (!failure.isEmpty())
            QCOMPARE(log.last(), failure);
        QVERIFY(!log.contains("ESPTool installed!"));
        QVERIFY(!t.app->esptool_ready);
        // A failure is told in the log; no dialog opens for it.
        QVERIFY(t.dialogs->shown().isEmpty());
        QCOMPARE(QFileInfo::exists(QDir(t.app->base_dir).filePath("esptool.tar.gz")), archive_left);
        // The progress frame may be hidden later than the last task ends, hence the wait.
        QVERIFY(t.wait_for([&] { return !t.app->progress_frame->isVisible(); }));
    }

    // Offline: the page says how to supply the tool, and "Look again" takes up one placed there
    // (or installed on PATH) afterwards, turning the page into its full form without a restart.
    void look_again_finds_a_tool_placed_later_data()
    {
        QTest::addColumn<bool>("on_path");
        QTest::newRow("the release's files in the data folder") << false;
        QTest::newRow("an esptool on PATH") << true;
    }
    // A failed download brings up the advice, a first look finds nothing, then a script is put in
    // place and the second look finds it.
    void look_again_finds_a_tool_placed_later()
    {
        QFETCH(bool, on_path);
        site.set_status(LINUX_TAR, 404);
        TestApp t;
        start(t);
        // The reference is used before and after the form changes, so the page has to rebuild
        // itself in place rather than be replaced by a new object.
        CoinboxPage& page = *t.app->coinbox;
        QVERIFY(page.look_again_btn);
        QCOMPARE(page.look_again_btn->text(), QString("Look again"));
        // isHidden() asks about the label alone; isVisible() would also be false while a parent is
        // not shown.
        QVERIFY(page.esptool_advice_label->isHidden());
        QVERIFY(install(t));
        QVERIFY(!t.app->esptool_ready);
        const QString advice = "Without the internet: put an esptool program on PATH, or place the files of the "
                               "esptool v4.11.0 release in " + t.app->esptool_dir +
                               " (with esptool directly inside it).\nThen press \"Look again\".";
        QVERIFY(t.wait_for([&] { return page.esptool_advice_label->text() == advice; }));
        QVERIFY(!page.esptool_advice_label->isHidden());
        QCOMPARE(page.esptool_advice_label->accessibleName(), advice);

        // Nothing there yet: the page stays and says so.
        page.look_again_btn->click();
        QVERIFY(page.no_esptool_frame);
        // The notice goes in front of the advice, which stays complete below it.
        QCOMPARE(page.esptool_advice_label->text(), "esptool is still not found.\n" + advice);

        QTemporaryDir elsewhere;
        const QString folder = on_path ? elsewhere.path() : t.app->esptool_dir;
        QVERIFY(QDir().mkpath(folder));
        write_script(folder, "esptool", "echo 'esptool v4.11.0'\necho 4.11.0\n");
        if (on_path)
            set_path(folder);
        page.look_again_btn->click();
        // Checked straight after the click, without waiting: the search and the new form belong to
        // the click itself. Only the version query, awaited below, ends later.
        QVERIFY(t.app->esptool_ready);
        QVERIFY(!page.no_esptool_frame);
        QVERIFY(page.esp_port_combo && page.flash_btn);
        const QString tool = QDir(folder).filePath("esptool");
        QVERIFY(t.log_messages().contains("esptool found: " + tool));
        QVERIFY(t.wait_for_log("esptool ready: esptool v4.11.0"));
        QCOMPARE(page.get_esptool_path(), tool);
    }

    // Starts with a tool on PATH alone, then adds one to the app's own folder, which must win.
    void tool_in_its_folder_comes_before_path()
    {
        QTemporaryDir on_path;
        write_script(on_path.path(), "esptool", "echo 'esptool.py v4.7.0'\necho 4.7.0\n");
        set_path(on_path.path(), true);
        TestApp t;
        start(t);
        // Found on PATH alone: the page is built in its installed form.
        QVERIFY(t.app->esptool_ready);
        QVERIFY(t.app->coinbox->esp_port_combo);
        QCOMPARE(t.app->coinbox->get_esptool_path(), QDir(on_path.path()).filePath("esptool"));
        QVERIFY(t.wait_for_log("esptool ready: esptool.py v4.7.0"));
        QVERIFY(t.log_messages().contains("$ esptool version"));

        QDir().mkpath(t.app->esptool_dir);
        write_script(t.app->esptool_dir, "esptool", "echo 'esptool v5.1.0'\necho 5.1.0\nexit 3\n");
        // No button was pressed in between, so the path is looked up afresh on each call.
        QCOMPARE(t.app->coinbox->get_esptool_path(), QDir(t.app->esptool_dir).filePath("esptool"));
        // A version query that exits non-zero logs nothing beyond its command line.
        const int before = t.log_messages().size();
        // The script prints a proper version and then exits with 3, so it is the exit code, not
        // the text, that keeps "esptool ready" out of the log.
        t.app->coinbox->check_esptool_version();
        QVERIFY(t.wait_for([&] { return t.app->running_tasks() == 0; }));
        QVERIFY(t.drain());
        QCOMPARE(t.log_messages().mid(before), QStringList{"$ esptool version"});
    }

    // The script loops until the gate file exists, which lets the test hold the version query open
    // for as long as it likes.
    void version_query_leaves_the_window_free()
    {
        QTemporaryDir on_path;
        const QString gate = QDir(on_path.path()).filePath("answer");
        // A tool that answers only once the test lets it: the window must go on meanwhile.
        write_script(on_path.path(), "esptool",
                     QString("while [ ! -e '%1' ]; do sleep 0.05; done\necho 'esptool v5.1.0'\necho 5.1.0\n").arg(gate));
        set_path(on_path.path(), true);
        TestApp t;
        start(t);
        QVERIFY(t.wait_for_log("$ esptool version"));
        bool window_ran = false;
        // Work posted to the app has to run while the tool is still waiting; a query that blocked
        // the window would let the wait below time out.
        t.app->post([&] { window_ran = true; });
        QVERIFY(t.wait_for([&] { return window_ran; }));
        // Shows that the query was still unanswered when the posted work ran.
        QVERIFY(!t.log_messages().join('\n').contains("esptool ready"));
        // Creating the file is enough, as the script tests only for existence; the temporary QFile
        // closes it again.
        QFile(gate).open(QIODevice::WriteOnly);
        QVERIFY(t.wait_for_log("esptool ready: esptool v5.1.0", 20000));
    }
};

// QTEST_MAIN sets up a QApplication, which the page's widgets need.
QTEST_MAIN(TestEsptoolDownload)
#include "test_esptool_download.moc"
