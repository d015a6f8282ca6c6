// The log a technician can send: its text, its name, the atomic write, and "Save Log..." and
// "Copy" in the log window; the status bar keeping results while command lines pass.
#include "app/log_file.h"
#include "support/test_app.h"
#include "support/fake_tool.h"
#include "support/phone_sim.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "coinbox/coinbox_bench.h"
#include "ui/palette.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

namespace {
// Gives an empty string when the file can't be opened, so a missing file and an empty one look
// alike; the checks below compare against real content. Decoding as UTF-8 is what lets the
// accented letter in the atomic write test come back intact.
QString read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// Finds a button by its object name in the top-level window that holds the log text. The result is
// null while that text view doesn't exist or when no button has the name, so callers verify it
// before clicking.
QPushButton* log_window_button(TestApp& t, const char* name)
{
    return t.app->_log_text ? t.app->_log_text->window()->findChild<QPushButton*>(name) : nullptr;
}
} // namespace

// Qt Test runs each private slot as a test of its own. A failed QVERIFY or QCOMPARE returns from
// the slot at once, so later lines may rely on the checks before them.
class TestLogFile : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test, even one that ended early on a failed check, so a path
    // set by set_path doesn't carry over into the next test.
    void cleanup() { restore_path(); }

    void file_text_header_then_every_line()
    {
        // The esptool path and the coin box port stay unset on purpose: the expected text shows
        // the words used for them, "not found" and "none".
        LogHeader h;
        h.program = "Brenvo Device Manager 3.0.0";
        h.system = "Linux (Ubuntu 24.04 LTS, x86_64)";
        h.adb_path = "/opt/brenvo/platform-tools/adb";
        h.adb_version = "35.0.2";
        h.phone = "Google Pixel 7 (Android 14), serial 28141FDH2000AB";
        const QDate day(2026, 3, 1);
        // The milliseconds 7, 120 and 999 test padding to three digits (7 becomes .007), and the
        // message with a line break tests how a continuation line is indented.
        const std::vector<LogEntry> entries{
            {"Device connected: 28141FDH2000AB", LogLevel::Success, QDateTime(day, QTime(14, 25, 30, 7))},
            {"$ adb shell pm list packages", LogLevel::Command, QDateTime(day, QTime(14, 25, 31, 120))},
            {"Failed: first\nsecond", LogLevel::Error, QDateTime(day, QTime(14, 25, 32, 999))},
        };
        // Level names are padded to seven characters, so messages start in one column: 23 for the
        // time, 2 spaces, 7 for the level, 2 spaces, 34 in all. The second line of a message is
        // indented by those 34 spaces.
        QCOMPARE(log_file_text(h, entries),
                 QString("Brenvo Device Manager 3.0.0\n"
                         "Operating system: Linux (Ubuntu 24.04 LTS, x86_64)\n"
                         "adb: %1 (version 35.0.2)\n"
                         "esptool: not found\n"
                         "Phone: Google Pixel 7 (Android 14), serial 28141FDH2000AB\n"
                         "Coin box port: none\n"
                         "\n"
                         "2026-03-01 14:25:30.007  success  Device connected: 28141FDH2000AB\n"
                         "2026-03-01 14:25:31.120  command  $ adb shell pm list packages\n"
                         "2026-03-01 14:25:32.999  error    Failed: first\n"
                         "                                  second\n")
                     .arg(QDir::toNativeSeparators("/opt/brenvo/platform-tools/adb")));
        // A tool found but never asked for its version.
        h.esptool_path = "/opt/brenvo/esptool/esptool";
        QVERIFY(log_file_text(h, {}).contains(
            QString("esptool: %1 (version unknown)\n").arg(QDir::toNativeSeparators(h.esptool_path))));
    }

    void default_name_and_phone_line()
    {
        // 9:05:07 becomes 090507: each part keeps its leading zero, so names have a fixed length
        // and sort by time. There are no colons, which Windows doesn't allow in file names.
        QCOMPARE(default_log_file_name(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7))),
                 QString("brenvo-log-2026-03-01-090507.txt"));
        const QMap<QString, QString> info{{"ro.product.brand", "google"}, {"ro.product.model", "Pixel 7"},
                                          {"ro.build.version.release", "14"}};
        QCOMPARE(log_phone_line(true, info, "28141FDH2000AB"), QString("google Pixel 7 (Android 14), serial 28141FDH2000AB"));
        // With no properties read, brand and model together give one "unknown", not two; the
        // serial still identifies the phone.
        QCOMPARE(log_phone_line(true, {}, "SIM0001"), QString("unknown (Android unknown), serial SIM0001"));
        // The connected flag decides: properties and a serial left over from before don't count
        // once it is false.
        QVERIFY(log_phone_line(false, info, "28141FDH2000AB").isEmpty());
        // None connected: the phone worked with last, when there was one.
        const LastPhone last{"google Pixel 7", "28141FDH2000AB", QDateTime(QDate(2026, 3, 1), QTime(14, 2, 9))};
        QCOMPARE(log_phone_line(false, {}, QString(), last),
                 QString("none (last: google Pixel 7 (28141FDH2000AB), left at 2026-03-01 14:02:09)"));
        // A connected phone wins over the remembered one, which isn't mentioned at all then.
        QCOMPARE(log_phone_line(true, info, "SIM0001", last), QString("google Pixel 7 (Android 14), serial SIM0001"));
        QCOMPARE(phone_model_name(info), QString("google Pixel 7"));
        QCOMPARE(phone_model_name({}), QString("unknown"));
    }

    void save_starts_in_a_folder_that_exists()
    {
        QTemporaryDir home;
        const QString documents = QDir(home.path()).filePath("Documents");
        QCOMPARE(log_save_folder(documents, home.path()), home.path()); // not made yet
        QVERIFY(QDir().mkdir(documents));
        QCOMPARE(log_save_folder(documents, home.path()), documents);
        // An empty documents path needs its own case, because a QDir made from an empty string
        // means the current folder, which exists.
        QCOMPARE(log_save_folder(QString(), home.path()), home.path());
        // A file by that name is no folder to start in.
        QFile file(QDir(home.path()).filePath("Docs"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(log_save_folder(file.fileName(), home.path()), home.path());
    }

    // The header's adb version is what the tool said when the poll asked it once, never a file
    // beside it: Debian's adb is a link into a folder whose source.properties names another
    // release. Saving runs no tool. A phone that left is still named.
    void header_versions_from_the_tool_and_the_phone_that_left()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("demo"));
        // Child processes inherit the environment, so the simulator that the script below starts
        // is given the same state folder that the phone object uses.
        qputenv("BRENVO_SIM_STATE", QFile::encodeName(state.path()));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath("sdk/platform-tools") && QDir(dir.path()).mkpath("bin"));
        const QString tools = QDir(dir.path()).filePath("sdk/platform-tools");
        const QString asked = QDir(dir.path()).filePath("asked");
        write_script(tools, "adb",
                     "printf '%s\\n' \"$*\" >> '" + asked + "'\n"
                     "case \"$1\" in version) printf 'Android Debug Bridge version 1.0.41\\nVersion 29.0.6-debian\\n"
                     "Installed as /usr/lib/android-sdk/platform-tools/adb\\n' ;; *) exec '" + PhoneSim::adbPath() +
                         "' \"$@\" ;; esac\n");
        QFile props(QDir(tools).filePath("source.properties"));
        QVERIFY(props.open(QIODevice::WriteOnly));
        // A decoy: 28.0.2 differs from the 29.0.6 the tool prints, so a version taken from this
        // file would fail the comparison below.
        props.write("Pkg.Desc=Android SDK Platform-Tools\nPkg.Revision=28.0.2\n");
        props.close();
        const QString adb = QDir(dir.path()).filePath("bin/adb");
        // The program finds adb through this link, and the header must show the link's path, not
        // the target in the sdk folder.
        QVERIFY(QFile::link(QDir(tools).filePath("adb"), adb));
        set_path(QDir(dir.path()).filePath("bin")); // first; the simulator needs the system's tools

        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        // Builds the whole text anew on each call, so it can be polled in a wait. Lines count from
        // 0: 2 is adb, 4 is the phone. A missing line gives an empty string.
        const auto header_line = [&](int i) { return t.app->log_file_contents().split('\n').value(i); };
        // Before any poll nothing was asked: the version stays unknown rather than guessed.
        QCOMPARE(header_line(2), QString("adb: %1 (version unknown)").arg(adb));
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: 28141FDH2000AB"));
        const QString expected = QString("adb: %1 (version 29.0.6-debian, Android Debug Bridge 1.0.41)").arg(adb);
        // The version can arrive after the "Device connected" line, so this waits for it instead
        // of comparing at once.
        QVERIFY(TestApp::wait_for([&] { return header_line(2) == expected; }));
        // The phone's properties are filled in separately from the connection. Without this wait
        // the phone line could still read "unknown".
        QVERIFY2(TestApp::wait_for([&] { return t.app->session() && !t.app->session()->device_info.get().value("ro.product.model").isEmpty(); }),
                 qPrintable(t.log_messages().join('\n')));
        QVERIFY(header_line(4).startsWith("Phone: google Pixel 7 (Android 14), serial 28141FDH2000AB"));

        phone.clearDevices();
        QVERIFY(t.wait_for_log("Device disconnected"));
        // The time the phone left can't be known beforehand, so only its shape is checked; the
        // anchors make sure nothing else is on the line.
        QVERIFY2(QRegularExpression("^Phone: none \\(last: google Pixel 7 \\(28141FDH2000AB\\), left at "
                                    "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\)$")
                     .match(header_line(4))
                     .hasMatch(),
                 qPrintable(header_line(4)));
        QCOMPARE(header_line(2), expected);
        // Asked once in all those polls and saves.
        QCOMPARE(int(read(asked).split('\n').count("version")), 1);
    }

    void atomic_write_whole_or_nothing()
    {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("log.txt");
        // An empty result means success; otherwise it holds the error. The second write shows that
        // an existing file is replaced, not appended to.
        QVERIFY(write_text_atomically(path, "old\n").isEmpty());
        QVERIFY(write_text_atomically(path, "new \u00e9\n").isEmpty());
        QCOMPARE(read(path), QString("new \u00e9\n"));

        // The rename at the end fails (a folder holds the name): nothing partial is left beside it.
        const QString taken = QDir(dir.path()).filePath("taken.txt");
        QVERIFY(QDir().mkdir(taken));
        QVERIFY(!write_text_atomically(taken, "lines\n").isEmpty());
        // Hidden files are listed too, so a leftover temporary file with a leading dot would also
        // be caught.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"log.txt"});
        // A folder that does not exist: no file appears.
        QVERIFY(!write_text_atomically(QDir(dir.path()).filePath("missing/log.txt"), "x").isEmpty());
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath("missing")));
        // The failed writes must leave the earlier file in the same folder as it was.
        QCOMPARE(read(path), QString("new \u00e9\n"));
    }

    void save_log_from_the_window()
    {
        TestApp t;
        t.start();
        t.app->log("Device connected: SIM0001", LogLevel::Success);
        t.app->log("$ adb shell getprop ro.product.model", LogLevel::Command);
        t.app->log("Failed: one\ntwo", LogLevel::Error);
        QVERIFY(TestApp::wait_for([&] { return t.app->status_label->text() == "Failed: one\ntwo"; }));
        // The window has to be opened before the lookup, which gives null as long as there is no
        // log text view.
        t.app->show_log_window();
        QPushButton* save = log_window_button(t, "save_log_button");
        QVERIFY(save);
        QCOMPARE(save->text(), QString("Save Log..."));

        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath("sent.txt");
        // The answer must be set before the click: the file dialog is asked and the file written
        // within click(), as the checks right after it show.
        t.dialogs->answer_save(path);
        save->click();
        const auto saves = t.dialogs->shown();
        QCOMPARE(saves.last().kind, QString("save"));
        // Only the end is anchored, since the suggested name may have a folder in front of it.
        QVERIFY2(QRegularExpression("brenvo-log-\\d{4}-\\d{2}-\\d{2}-\\d{6}\\.txt$").match(saves.last().text).hasMatch(),
                 qPrintable(saves.last().text));
        const QString text = read(path);
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.value(0), QString("Brenvo Device Manager 3.0.0"));
        QVERIFY(lines.value(1).startsWith("Operating system: "));
        QVERIFY(lines.value(2).startsWith("adb: "));
        QVERIFY(lines.value(3).startsWith("esptool: "));
        QCOMPARE(lines.value(4), QString("Phone: none"));
        QCOMPARE(lines.value(5), QString("Coin box port: none"));
        const QRegularExpression stamp("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}\\.\\d{3}  ");
        QVERIFY(stamp.match(lines.value(7)).hasMatch());
        QVERIFY(lines.value(7).endsWith("success  Device connected: SIM0001"));
        QVERIFY(lines.value(8).endsWith("command  $ adb shell getprop ro.product.model"));
        QVERIFY(lines.value(9).endsWith("error    Failed: one"));
        QVERIFY(lines.value(10).trimmed() == "two");
        QVERIFY(t.wait_for_log("Log saved: " + QDir::toNativeSeparators(path)));

        // "Copy" puts the same text on the clipboard (with the save's own line now in it).
        QPushButton* copy = log_window_button(t, "copy_log_button");
        QVERIFY(copy);
        copy->click();
        const QString copied = QGuiApplication::clipboard()->text();
        // Only the header and the blank line are compared as a block, because the copied log has
        // grown by the "Log saved" entry that came after the file was written.
        QVERIFY(copied.startsWith(lines.mid(0, 7).join('\n')));
        QVERIFY(copied.contains("Failed: one\n"));
        QVERIFY(copied.contains("  Log saved: "));

        // Cancelled: nothing written, nothing said.
        const int before = int(t.log_messages().size());
        save->click();
        QCOMPARE(int(t.log_messages().size()), before);
    }

    // With the flashing tool found and its version read, and a board on a port: the header names
    // them as the program knows them.
    void header_names_the_tools_and_the_port()
    {
        CoinboxBench b;
        QVERIFY(b.start("4.11.0"));
        // The tool's version is read in the background; until it is there, the header would say it
        // is unknown.
        QVERIFY(b.t.wait_for([&] { return !b.t.app->esptool_version.get().isEmpty(); }));
        const QStringList lines = b.t.app->log_file_contents().split('\n');
        QCOMPARE(lines.value(3), QString("esptool: %1 (version %2)")
                                     .arg(QDir::toNativeSeparators(b.page().get_esptool_path()), b.t.app->esptool_version.get()));
        // The comparison above takes its version from the program itself, so this ties it to the
        // 4.11.0 given to the bench.
        QVERIFY2(lines.value(3).contains("4.11.0"), qPrintable(lines.value(3)));
        QCOMPARE(lines.value(5), "Coin box port: " + b.board.port());
    }

    void failed_save_says_so_and_leaves_nothing()
    {
        TestApp t;
        t.start();
        t.app->log("something to save");
        QTemporaryDir dir;
        const QString taken = QDir(dir.path()).filePath("taken.txt");
        QVERIFY(QDir().mkdir(taken));
        // A folder already has the chosen name, so the final rename fails, as in the atomic write
        // test.
        t.dialogs->answer_save(taken);
        t.app->save_log(t.window.get());
        const QStringList errors = t.dialogs->texts("error");
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith("Could not save the log:\n"));
        QVERIFY(QFileInfo(taken).isDir());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
        // The dialog puts a line break after the colon, the log entry a space, hence the two
        // different patterns.
        QVERIFY(TestApp::wait_for([&] { return !t.log_messages().filter(QRegularExpression("^Could not save the log: ")).isEmpty(); }));
    }

    // A result stays in the status bar while the next commands are logged.
    void status_bar_keeps_results_over_command_lines()
    {
        TestApp t;
        t.start();
        t.app->log("Installed: app.apk", LogLevel::Success);
        for (int i = 0; i < 5; ++i)
            t.app->log(QString("$ adb shell pm list packages -%1").arg(i), LogLevel::Command);
        t.app->log("$ esptool version", LogLevel::Command);
        t.app->log("marker", LogLevel::Info);
        t.app->show_log_window();
        // Entries reach the label with a delay. "marker" was logged last, so once it shows, the
        // lines before it have been handled.
        QVERIFY(TestApp::wait_for([&] { return t.app->status_label->text() == "marker"; }));
        t.app->log("Uninstalled: com.example.app", LogLevel::Success);
        t.app->log("$ adb shell pm list packages", LogLevel::Command);
        // Waiting for the command line to appear in the window proves it was processed. Without
        // this, the status check could pass merely because the command hadn't arrived yet.
        QVERIFY(TestApp::wait_for([&] { return t.app->_log_text->toPlainText().endsWith("$ adb shell pm list packages\n"); }));
        QCOMPARE(t.app->status_label->text(), QString("Uninstalled: com.example.app"));
        // The colour must stay with the result as well, not only its text.
        QVERIFY(t.app->status_label->styleSheet().contains(SUCCESS_COLOR));
    }
};

// Supplies main() with the application object that the widgets need. The .moc file is included
// because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestLogFile)
#include "test_log_file.moc"
