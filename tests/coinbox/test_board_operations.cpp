// Detect, flash, erase, reset and info against the simulated board: what the tool was asked,
// what the board holds afterwards, and what the technician reads.
#include "coinbox/coinbox_bench.h"
#include "support/fake_tool.h"
#include "support/scripted_dialogs.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QComboBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

namespace {
// Random content differs in every run, so a comparison with what the board holds cannot succeed by
// means of an older file or a fixed pattern.
QByteArray random_bytes(int size)
{
    QByteArray b(size, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

// Index of the last log line starting with `prefix`, or -1.
int last_starting(const QStringList& log, const QString& prefix)
{
    // Searches from the end because a line such as the tool's command can occur several times and
    // the tests mean the latest. The index is a signed int so that the loop can run below zero and
    // stop on an empty log.
    for (int i = int(log.size()) - 1; i >= 0; --i) {
        if (log[i].startsWith(prefix))
            return i;
    }
    return -1;
}

// Returns the path so that the call can be nested where a path is wanted, and an empty text when
// the file cannot be opened. The file is closed on return, so its content is complete before the
// tool reads it.
QString write_file(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(data);
    return path;
}
} // namespace

// Each test builds its own CoinboxBench, so board, settings and log start fresh. The environment
// is the one thing they share, because the tool is found through PATH and inherits TERM; init and
// cleanup put it back.
class TestBoardOperations : public QObject {
    Q_OBJECT
private slots:
    // The 5.x tool colours its output depending on TERM. Without this, the terminal the tests are
    // started from would influence the recorded lines.
    void init() { qunsetenv("TERM"); }
    void cleanup() { restore_env(); }

    void detect_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("fault"); // "unplugged": the port file is gone
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("closing_lines"); // PORT: the board's port
        const QStringList found{"Detected: ESP32-D0WD-V3 (revision v3.1)"};
        // The board's port is known only once a bench exists, after this table is built. PORT
        // holds its place and is replaced just before the comparison.
        const QString open_failed = "A fatal error occurred: Could not open PORT, the port is busy or doesn't exist.";
        QTest::newRow("4.x") << "4.11.0" << "" << "" << "ESP32-D0WD-V3" << found;
        QTest::newRow("4.7") << "4.7.0" << "" << "" << "ESP32-D0WD-V3" << found;
        QTest::newRow("5.x") << "5.1.0" << "" << "" << "ESP32-D0WD-V3" << found;
        // The expected lines are the same as without colour: escape sequences must reach neither
        // the log nor the chip name in the status.
        QTest::newRow("5.x coloured by TERM") << "5.1.0" << "xterm-256color" << "" << "ESP32-D0WD-V3" << found;
        QTest::newRow("4.x silent board")
            << "4.11.0" << "" << "no-serial-data" << "Connect failed"
            << QStringList{"A fatal error occurred: Failed to connect to Espressif device: No serial data received.",
                           "Connection failed. Hold BOOT button."};
        QTest::newRow("5.x wrong boot mode")
            << "5.1.0" << "" << "wrong-boot-mode" << "Connect failed"
            << QStringList{"A fatal error occurred: Failed to connect to Espressif device: Wrong boot mode detected (0x13)! "
                           "The chip needs to be in download mode.",
                           "Connection failed. Hold BOOT button."};
        QTest::newRow("port gone") << "4.11.0" << "" << "unplugged" << "Not detected: no port"
                                   << QStringList{open_failed, "Not detected"};
        QTest::newRow("port busy") << "5.1.0" << "" << "port-busy" << "Not detected: port busy"
                                   << QStringList{"A fatal error occurred: Could not exclusively lock port PORT: [Errno 11] "
                                                  "Resource temporarily unavailable",
                                                  "Not detected"};
        // PORT occurs twice in the tool's line and both are replaced. This is the one failure with
        // an extra hint between the tool's reason and the verdict, since the cure lies in the
        // user's groups and not at the board.
        QTest::newRow("no permission") << "4.11.0" << "" << "permission-denied" << "Not detected: no permission"
                                       << QStringList{"[Errno 13] could not open port PORT: [Errno 13] Permission denied: 'PORT'",
                                                      "Add your user to the dialout group, then log in again",
                                                      "Not detected"};
        QTest::newRow("tool hangs") << "4.11.0" << "" << "hang" << "Timeout"
                                    << QStringList{"Command timed out", "Timed out. Hold BOOT button."};
    }
    void detect()
    {
        QFETCH(QString, version);
        QFETCH(QString, term);
        QFETCH(QString, fault);
        QFETCH(QString, status);
        QFETCH(QStringList, closing_lines);
        // TERM has to be set before the bench starts, so that every run of the tool inherits it.
        if (!term.isEmpty())
            qputenv("TERM", term.toLatin1());
        CoinboxBench b;
        // Only the hanging tool gets short time-outs (120 s become 1.2 s): a busy machine may
        // need longer than that for a healthy answer.
        QVERIFY(b.start(version, fault == "hang" ? 10 : 1000));
        // The port may vanish only now, because start() waits for the scan to find it and fails
        // without it.
        if (fault == "unplugged")
            b.board.unplugPort();
        else
            b.board.setFault(fault);
        b.page().esp_baud_combo->setCurrentText("921600 (Fast)");
        // Starting the bench has already written log lines. Remembering the count lets the checks
        // below compare everything this one operation logs, with nothing left over.
        const int before = b.t.log_messages().size();
        b.page().detect_esp32();
        QVERIFY(b.settle());
        // The task having ended is not enough: the status label is updated on the interface
        // thread, which may happen a little later.
        QVERIFY(b.t.wait_for([&] { return b.status() == status; }));
        const QStringList log = b.t.log_messages().mid(before);
        QCOMPARE(log.mid(0, 2), (QStringList{"Detecting coinbox on " + b.board.port() + "...",
                                             "$ esptool --port " + b.board.port() + " --baud 115200 flash_id"}));
        QCOMPARE(log.mid(2), closing_lines.replaceInStrings("PORT", b.board.port()));
        // The two opening lines take the places before and before + 1, so before + 2 is the first
        // line that came from the tool. A hang is left out because there the tool prints nothing
        // and the line is the program's own.
        if (!fault.isEmpty() && fault != "hang")
            QCOMPARE(b.t.app->log_snapshot()[size_t(before) + 2].second, LogLevel::Warning); // the tool's own reason
        // Always the safe speed, whatever the baud box says.
        QCOMPARE(b.board.calls(), QStringList{"--port " + b.board.port() + " --baud 115200 flash_id"});
    }

    void flash_writes_the_file_and_reports_progress_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("erase");
        QTest::newRow("4.x with erase") << "4.11.0" << true;
        QTest::newRow("5.x without erase") << "5.1.0" << false;
        QTest::newRow("5.3") << "5.3.1" << true;
    }
    void flash_writes_the_file_and_reports_progress()
    {
        QFETCH(QString, version);
        QFETCH(bool, erase);
        CoinboxBench b;
        QVERIFY(b.start(version));
        b.board.setBlockDelay(0.2); // long enough for the progress row to move between blocks
        // A file name a shell would trip over: it must reach the tool as one argument.
        const QByteArray firmware = random_bytes(90000);
        const QString file = write_file(QDir(b.t.dir.path()).filePath("fw $(touch pwned); v2.bin"), firmware);
        // The blanks around the path must be trimmed: the question shows the bare file name and
        // the tool gets the path without them.
        b.page().esp_firmware_path->setText("  " + file + " ");
        b.page().esp_baud_combo->setCurrentText("921600 (Fast)");
        // The box shows upper case while the tool is given "qio", so the value is converted on the
        // way.
        b.page().esp_flash_mode->setCurrentText("QIO");
        b.page().esp_flash_freq->setCurrentText("80m");
        b.page().esp_erase_before->setChecked(erase);
        QList<int> progress;
        // Connected before the flash starts, so that no step of the bar is missed.
        connect(b.t.app->progress_bar, &QProgressBar::valueChanged, this, [&](int v) { progress << v; });

        // The answer has to be prepared first, since flash_esp32 asks its question before it
        // starts the tool.
        b.t.dialogs->answer_yes_no(true);
        b.page().flash_esp32();
        QVERIFY(b.t.wait_for_log("Flash complete!", 30000));
        QVERIFY(b.settle());

        const QList<ScriptedDialogs::Shown> shown = b.t.dialogs->shown();
        QCOMPARE(shown.first().title, QString("Flash Firmware"));
        QCOMPARE(shown.first().text, QString("Flash firmware to coinbox?\n\nPort: %1\nFile: fw $(touch pwned); v2.bin\n"
                                             "Speed: 921600 baud\nErase first: %2")
                                         .arg(b.board.port(), erase ? "Yes" : "No"));
        // The order matters to the tool: connection options stand before write_flash, its own
        // options after it, and the address directly before the file. --erase-all is there only
        // when the box is ticked. The same spelling is expected for 4.x and 5.x.
        QStringList expected{"--port", b.board.port(), "--baud", "921600", "--chip", "auto", "write_flash",
                             "--flash_mode", "qio", "--flash_freq", "80m"};
        if (erase)
            expected << "--erase-all";
        expected << "0x0" << file;
        QCOMPARE(b.board.calls(), QStringList{expected.join(' ')});
        // Joined with blanks, the call above cannot show where one argument ends. That the board
        // holds the very bytes of the file proves that the odd name arrived in one piece.
        QCOMPARE(b.board.flashed(), firmware);
        QCOMPARE(b.board.flashedHash(), QString(QCryptographicHash::hash(firmware, QCryptographicHash::Sha256).toHex()));
        QVERIFY(!QFile::exists(QDir(b.t.dir.path()).filePath("pwned")));

        QVERIFY(b.t.wait_for([&] { return b.status() == "Flash OK"; }));
        QVERIFY(b.t.wait_for([&] { return !b.t.dialogs->texts("info").isEmpty(); }));
        QCOMPARE(b.t.dialogs->texts("info"), QStringList{"Firmware flashed!\nCoinbox will restart automatically."});
        // The row moved while the tool wrote, and ended at 100 %.
        QVERIFY2(std::any_of(progress.begin(), progress.end(), [](int v) { return v > 0 && v < 1000; }),
                 qPrintable(QString::number(progress.size())));
        QCOMPARE(progress.last(), 1000);
        QVERIFY(b.t.wait_for([&] { return !b.t.app->progress_frame->isVisible(); }));
        const QStringList log = b.t.log_messages();
        QVERIFY(log.contains("Hash of data verified."));
        // The tool's line about the reset is kept out of the log, while the line confirming the
        // written data is passed on.
        QVERIFY(!log.contains("Hard resetting via RTS pin..."));
        // The announcement must stand directly above the command line of this run. The search goes
        // from the end so that an earlier tool command is not picked.
        QCOMPARE(log.indexOf("Flashing fw $(touch pwned); v2.bin..."), last_starting(log, "$ esptool --port") - 1);
    }

    void flash_failures_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("tool_line");   // logged before the verdict
        QTest::addColumn<QStringList>("verdict"); // the closing lines
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("box"); // the error box after the failure
        // A connection lost in the middle of writing gets the advice about speed. A board that
        // never answered gets only the first line, and its box speaks of the BOOT button instead.
        const QStringList slower{"Flash may have failed", "Try a slower baud rate"};
        const QString slower_box = "\n\nTry a slower baud rate";
        QTest::newRow("4.7 write timeout")
            << "4.7.0" << "write-timeout-at 30" << "A serial exception error occurred: Write timeout" << slower
            << "Flash failed: connection lost" << "Flash failed: A serial exception error occurred: Write timeout" + slower_box;
        QTest::newRow("4.11 reconnects after a write timeout, then the chip is silent")
            << "4.11.0" << "write-timeout-at 30" << "A fatal error occurred: The chip stopped responding." << slower
            << "Flash failed: connection lost" << "Flash failed: A fatal error occurred: The chip stopped responding." + slower_box;
        QTest::newRow("5.1 chip stops") << "5.1.0" << "stop-at 40" << "A fatal error occurred: The chip stopped responding."
                                        << slower << "Flash failed: connection lost"
                                        << "Flash failed: A fatal error occurred: The chip stopped responding." + slower_box;
        // The versions word the same event differently, but the status stays "connection lost".
        // The box quotes the tool's own line, so it differs from the row above.
        QTest::newRow("5.3.1 chip stops")
            << "5.3.1" << "stop-at 40" << "A fatal error occurred: No more data to read from the serial port." << slower
            << "Flash failed: connection lost"
            << "Flash failed: A fatal error occurred: No more data to read from the serial port." + slower_box;
        QTest::newRow("unplugged") << "4.11.0" << "unplug-at 50"
                                   << "A serial exception error occurred: write failed: [Errno 5] Input/output error" << slower
                                   << "Flash failed: connection lost"
                                   << "Flash failed: A serial exception error occurred: write failed: [Errno 5] Input/output error" + slower_box;
        QTest::newRow("silent board") << "5.1.0" << "no-serial-data"
                                      << "A fatal error occurred: Failed to connect to Espressif device: No serial data received."
                                      << QStringList{"Flash may have failed"} << "Flash failed: no answer"
                                      << "Flash failed: A fatal error occurred: Failed to connect to Espressif device: No serial "
                                         "data received.\n\nHold the BOOT button while the tool connects.";
        // Killed from outside (or by the kernel's out-of-memory killer): no word of the cable.
        QTest::newRow("tool killed by a signal") << "5.1.0" << "killed 9" << "$ esptool --port"
                                                 << QStringList{"esptool was stopped (signal 9)"} << "Flash failed: stopped"
                                                 << "Flash failed: esptool was stopped (signal 9)";
        // A hanging tool prints no reason, so the line looked for is the command itself, and the
        // box uses the program's own sentence about the time-out.
        QTest::newRow("tool hangs") << "5.1.0" << "hang" << "$ esptool --port"
                                    << QStringList{"Command timed out", "Flash timed out"} << "Timeout"
                                    << "Flash failed: The tool did not finish in time.\n\nHold the BOOT button while the tool connects.";
    }
    void flash_failures()
    {
        QFETCH(QString, version);
        QFETCH(QString, fault);
        QFETCH(QString, tool_line);
        QFETCH(QStringList, verdict);
        QFETCH(QString, status);
        QFETCH(QString, box);
        CoinboxBench b;
        QVERIFY(b.start(version, fault == "hang" ? 2 : 1000)); // 600 s become 1.2 s for the hang
        b.board.setFault(fault);
        b.page().esp_firmware_path->setText(write_file(QDir(b.t.dir.path()).filePath("fw.bin"), random_bytes(200000)));
        b.t.dialogs->answer_yes_no(true);
        b.page().flash_esp32();
        QVERIFY(b.settle());
        QVERIFY2(b.t.wait_for([&] { return b.status() == status; }), qPrintable(b.status() + "\n" + b.t.log_messages().join('\n')));
        const QStringList log = b.t.log_messages();
        // Comparing the tail of the log requires the verdict to be the very last thing written,
        // with no line of the tool after it.
        QCOMPARE(log.mid(log.size() - verdict.size()), verdict);
        const int at = last_starting(log, tool_line);
        // The cause has to come before the closing lines; at -1 it was not logged at all.
        QVERIFY2(at >= 0 && at < log.size() - verdict.size(), qPrintable(log.join('\n')));
        if (fault != "hang" && !fault.startsWith("killed")) // the cause stands where the tool printed it, as a warning
            QCOMPARE(b.t.app->log_snapshot()[size_t(at)].second, LogLevel::Warning);
        // A tool ended by a signal is logged as an error, whereas a failure the tool explained
        // itself is only a warning.
        if (fault.startsWith("killed"))
            QCOMPARE(b.t.app->log_snapshot().back().second, LogLevel::Error);
        // After an interrupted write the simulated board reports no content at all, so a partial
        // image can never pass for a flashed one.
        QVERIFY(b.board.flashed().isEmpty());
        QVERIFY(b.t.dialogs->texts("info").isEmpty());
        QVERIFY(b.t.wait_for([&] { return !b.t.dialogs->texts("error").isEmpty(); }));
        QCOMPARE(b.t.dialogs->texts("error"), QStringList{box});
    }

    void flash_refused_before_anything_runs_data()
    {
        // "keep" leaves the port that the scan has selected; any other value is typed into the
        // box.
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("file"); // "dir": a folder, "missing": no such file
        QTest::addColumn<QString>("error");
        QTest::newRow("no port") << "" << "ok" << "Select a serial port first";
        // A port made of blanks counts as none, so the text is trimmed before it is tested.
        QTest::newRow("blank port") << "   " << "ok" << "Select a serial port first";
        QTest::newRow("no file") << "keep" << "" << "Select a valid firmware file";
        QTest::newRow("missing file") << "keep" << "missing" << "Select a valid firmware file";
        QTest::newRow("a folder") << "keep" << "dir" << "Select a valid firmware file";
    }
    void flash_refused_before_anything_runs()
    {
        QFETCH(QString, port);
        QFETCH(QString, file);
        QFETCH(QString, error);
        CoinboxBench b;
        QVERIFY(b.start());
        if (port != "keep")
            b.page().esp_port_combo->setCurrentText(port);
        const QString dir = b.t.dir.path();
        // One byte is enough for the good file, because these rows never get as far as writing.
        // The empty column gives an empty path.
        const QString path = file == "ok"        ? write_file(QDir(dir).filePath("fw.bin"), "x")
                             : file == "dir"     ? dir
                             : file == "missing" ? QDir(dir).filePath("gone.bin")
                                                 : QString();
        b.page().esp_firmware_path->setText(path);
        // The answer would be yes, so if a check were missing the flash would go ahead and show up
        // in the calls. The refusal cannot be mistaken for a declined question.
        b.t.dialogs->answer_yes_no(true);
        b.page().flash_esp32();
        QVERIFY(b.settle());
        // A single box means that the question was not even asked: port and file are checked
        // before it.
        QCOMPARE(b.t.dialogs->shown().size(), 1);
        QCOMPARE(b.t.dialogs->shown().first().title, QString("Error"));
        QCOMPARE(b.t.dialogs->texts("error"), QStringList{error});
        QVERIFY(b.board.calls().isEmpty());
    }

    void flash_declined_sends_nothing()
    {
        CoinboxBench b;
        QVERIFY(b.start());
        b.page().esp_firmware_path->setText(write_file(QDir(b.t.dir.path()).filePath("fw.bin"), "x"));
        b.t.dialogs->answer_yes_no(false);
        b.page().flash_esp32();
        QVERIFY(b.settle());
        QVERIFY(b.board.calls().isEmpty());
        // The status is still empty, so nothing is shown as running before the answer is given.
        QCOMPARE(b.status(), QString());
    }

    void erase_reset_and_info_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("4.x") << "4.11.0";
        QTest::newRow("5.x") << "5.1.0";
    }
    void erase_reset_and_info()
    {
        QFETCH(QString, version);
        CoinboxBench b;
        QVERIFY(b.start(version));
        const QString port = b.board.port();
        // Unlike detection, which stays at 115200, these three operations use the chosen speed;
        // all three expected calls below carry 230400.
        b.page().esp_baud_combo->setCurrentText("230400");

        b.t.dialogs->answer_yes_no(true);
        b.page().erase_esp32();
        QVERIFY(b.t.wait_for_log("Flash erased!"));
        QVERIFY(b.t.wait_for([&] { return b.status() == "Erased"; }));
        QCOMPARE(b.t.dialogs->shown().last().text, QString("Erase all flash memory?\nThis deletes all data!\nHold BOOT button if needed."));
        QVERIFY(b.board.erased());

        // The next operation would be refused while the board counts as busy, and that flag is
        // cleared only after the worker task has ended. Waiting for the log line alone is too
        // early.
        QVERIFY(b.idle());
        b.page().reset_esp32();
        QVERIFY(b.t.wait_for_log("Reset command sent"));
        // The count is 1 after an erase and a reset, so only the reset operation has added to it.
        QCOMPARE(b.board.resets(), 1);

        QVERIFY(b.idle());
        const int before = b.t.log_messages().size();
        b.page().read_esp32_info();
        QVERIFY(b.settle());
        QStringList facts{"Features: WiFi, BT, Dual Core, 240MHz, VRef calibration in efuse, Coding Scheme None",
                          "Crystal is 40MHz", "MAC: 24:0a:c4:5e:31:8c"};
        // The 4.x facts are built first and completed with the chip line; for 5.x the list is
        // replaced as a whole, because the labels and their spacing differ. The last two facts
        // read the same in both.
        if (version.startsWith('4'))
            facts.prepend("Chip is ESP32-D0WD-V3 (revision v3.1)");
        else // 5.x names the chip and the crystal in words of its own
            facts = QStringList{"Chip type:          ESP32-D0WD-V3 (revision v3.1)",
                                "Features:           Wi-Fi, BT, Dual Core + LP Core, 240MHz, Vref calibration in eFuse, Coding Scheme None",
                                "Crystal frequency:  40MHz", "MAC:                24:0a:c4:5e:31:8c"};
        facts << "Manufacturer: 20" << "Detected flash size: 4MB";
        // The whole slice is compared, so any other line the tool prints, such as its connection
        // messages, would fail the test if it got into the log.
        QCOMPARE(b.t.log_messages().mid(before),
                 (QStringList{"Reading device info...", "$ esptool --port " + port + " --baud 230400 flash_id"} + facts));
        // The list covers the entire test, since start() empties it at its end: three operations,
        // three runs of the tool and no extra query between them.
        QCOMPARE(b.board.calls(), (QStringList{"--port " + port + " --baud 230400 erase_flash",
                                               "--port " + port + " --baud 230400 --after hard_reset chip_id",
                                               "--port " + port + " --baud 230400 flash_id"}));
        QCOMPARE(b.status(), QString("Erased")); // reset and info leave the status alone
    }

    void failures_of_erase_reset_and_info_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("fault"); // "unplugged": the port file is gone
        QTest::addColumn<QString>("closing"); // PORT: the board's port
        QTest::addColumn<QString>("status");
        // The erase, reset and info rows share these two reasons; only the words in front of them
        // depend on the operation.
        const QString gone = "A fatal error occurred: Could not open PORT, the port is busy or doesn't exist.";
        const QString silent = "A fatal error occurred: Failed to connect to Espressif device: No serial data received.";
        QTest::newRow("erase, silent board") << "erase" << "no-serial-data" << "Erase may have failed: " + silent
                                             << "Erase failed: no answer";
        QTest::newRow("erase, port busy")
            << "erase" << "port-busy"
            << "Erase may have failed: A fatal error occurred: Could not exclusively lock port PORT: [Errno 11] Resource temporarily unavailable"
            << "Erase failed: port busy";
        QTest::newRow("erase hangs") << "erase" << "hang" << "Erase failed: Command timed out" << "Timeout";
        QTest::newRow("reset, board gone") << "reset" << "unplugged" << "Reset failed: " + gone << "Reset failed: no port";
        QTest::newRow("reset hangs") << "reset" << "hang" << "Reset failed: Command timed out" << "Timeout";
        QTest::newRow("erase killed") << "erase" << "killed 15" << "Erase may have failed: esptool was stopped (signal 15)"
                                      << "Erase failed: stopped";
        QTest::newRow("info killed") << "info" << "killed 9" << "Failed: esptool was stopped (signal 9)" << "Info failed: stopped";
        QTest::newRow("info, silent board") << "info" << "no-serial-data" << "Failed: " + silent << "Info failed: no answer";
        QTest::newRow("info, board gone") << "info" << "unplugged" << "Failed: " + gone << "Info failed: no port";
    }
    void failures_of_erase_reset_and_info()
    {
        QFETCH(QString, op);
        QFETCH(QString, fault);
        QFETCH(QString, closing);
        QFETCH(QString, status);
        CoinboxBench b;
        QVERIFY(b.start("5.1.0", fault == "hang" ? 50 : 1000)); // 120 s become 6 s for the hang
        if (fault == "unplugged")
            b.board.unplugPort();
        else
            b.board.setFault(fault);
        // Only the erase asks before it starts; for the other two operations the prepared answer
        // goes unused.
        b.t.dialogs->answer_yes_no(true);
        if (op == "erase")
            b.page().erase_esp32();
        else if (op == "reset")
            b.page().reset_esp32();
        else
            b.page().read_esp32_info();
        QVERIFY(b.settle());
        QVERIFY2(b.t.wait_for([&] { return b.status() == status; }), qPrintable(b.status()));
        const QStringList log = b.t.log_messages();
        // Every failure leaves one closing line that names both the operation and the reason, and
        // nothing may follow it.
        QCOMPARE(log.last(), closing.replace("PORT", b.board.port()));
        QVERIFY(!log.contains("Reset command sent") && !log.contains("Flash erased!"));
        // A time-out or a signal means that the tool never gave a verdict, which is logged as an
        // error. A failure the tool reported itself is a warning.
        QCOMPARE(b.t.app->log_snapshot().back().second,
                 fault == "hang" || fault.startsWith("killed") ? LogLevel::Error : LogLevel::Warning);
        QVERIFY(!b.board.erased());
    }

    void erase_needs_a_yes()
    {
        CoinboxBench b;
        QVERIFY(b.start());
        b.t.dialogs->answer_yes_no(false);
        b.page().erase_esp32();
        QVERIFY(b.settle());
        QVERIFY(b.board.calls().isEmpty());
    }

    void a_second_operation_is_refused_while_one_runs()
    {
        CoinboxBench b;
        QVERIFY(b.start("4.7.0")); // no port lock: a second process would reset the chip mid-write
        b.board.setBlockDelay(0.3);
        CoinboxPage& p = b.page();
        const QByteArray firmware = random_bytes(400000); // 16 blocks: about 5 s of writing
        p.esp_firmware_path->setText(write_file(QDir(b.t.dir.path()).filePath("fw.bin"), firmware));
        b.t.dialogs->answer_yes_no(true);
        p.flash_esp32();
        // These are the controls that could start another operation or change the settings of the
        // one under way. A new control on the page that does either belongs in this list.
        const QList<QWidget*> controls{p.refresh_ports_btn, p.detect_btn, p.browse_btn, p.firmware_btn,
                                       p.redownload_firmware_btn, p.flash_btn, p.erase_btn,
                                       p.reset_btn, p.info_btn, p.esp_port_combo, p.esp_firmware_path,
                                       p.esp_baud_combo, p.esp_flash_mode, p.esp_flash_freq, p.esp_erase_before};
        // Checked directly after the call, without letting events run: the controls have to be
        // locked before flash_esp32 returns, or a quick second press would get through.
        for (QWidget* w : controls)
            QVERIFY2(!w->isEnabled(), qPrintable(w->accessibleName()));
        QVERIFY(b.t.wait_for([&] { return b.status() == "Flashing..." && !b.t.app->progress_frame->isHidden(); }));

        // Pressed mid-flash, by the keyboard or by the program's own calls: refused, no box, no tool.
        const qsizetype downloads = b.t.log_messages().filter("ownloading firmware").size();
        // A disabled button ignores the click, so this tries the lock on the controls. The direct
        // calls after it bypass the buttons and try the refusal inside the operations themselves.
        QTest::mouseClick(p.detect_btn, Qt::LeftButton);
        p.detect_esp32();
        p.flash_esp32();
        p.erase_esp32();
        p.reset_esp32();
        p.read_esp32_info();
        p.refresh_esp_ports();
        p.redownload_firmware();
        p.download_firmware();
        QTest::qWait(200); // whatever the refused presses might have posted runs now
        // On a slow machine the flash may already have ended when this point is reached. The
        // progress row is required only while the closing line is still missing.
        const bool still_flashing = !b.t.log_messages().contains("Flash complete!");
        QVERIFY(!still_flashing || !b.t.app->progress_frame->isHidden()); // the row stays while the flash runs
        QCOMPARE(b.t.dialogs->shown().size(), 1); // the flash question only

        QVERIFY(b.t.wait_for_log("Flash complete!", 60000));
        QVERIFY(b.settle());
        // The controls come back on the interface thread after the task has ended, so settle()
        // alone does not guarantee it.
        QVERIFY(b.t.wait_for([&] { return p.flash_btn->isEnabled(); }));
        for (QWidget* w : controls)
            QVERIFY2(w->isEnabled(), qPrintable(w->accessibleName()));
        QCOMPARE(b.status(), QString("Flash OK"));
        QCOMPARE(b.board.calls().size(), 1);
        // One call and unchanged content together show that no refused press reached the board
        // during the write.
        QCOMPARE(b.board.flashed(), firmware);
        const QStringList log = b.t.log_messages();
        QVERIFY(!log.contains("Not detected") && !log.contains("Flash may have failed"));
        QCOMPARE(log.count("Flash complete!"), 1);
        // No download started mid-flash, and the write left one progress line, not one per block.
        QCOMPARE(log.filter("ownloading firmware").size(), downloads);
        // With about 16 blocks written, a line for each would flood the log; the tool's progress
        // output has to be folded into one entry.
        QCOMPARE(log.filter(QRegularExpression("^Writing at")).size(), 1);

        // Enabled again after a failure too, and the next operation runs.
        QVERIFY(b.idle());
        b.board.setFault("no-serial-data");
        p.detect_esp32();
        QVERIFY(b.settle());
        QVERIFY(b.t.wait_for([&] { return b.status() == "Connect failed" && p.detect_btn->isEnabled(); }));
    }

    void a_hung_tool_leaves_no_process_behind_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("op");
        QTest::newRow("detect, 4.11 with its port lock") << "4.11.0" << "detect";
        QTest::newRow("flash, 5.1") << "5.1.0" << "flash";
    }
    void a_hung_tool_leaves_no_process_behind()
    {
        QFETCH(QString, version);
        QFETCH(QString, op);
        // 50 as the unit turns each second into 50 ms, which is 120 * 50 ms = 6 s for detection
        // and 600 * 50 ms = 30 s for the flash.
        CoinboxBench b;
        // 120 s become 6 s, 600 s 30 s: time enough on a busy machine for the tool to start both
        // its processes before the time-out ends them.
        QVERIFY(b.start(version, 50));
        b.board.setFault("hang");
        b.t.dialogs->answer_yes_no(true);
        if (op == "flash") {
            b.page().esp_firmware_path->setText(write_file(QDir(b.t.dir.path()).filePath("fw.bin"), random_bytes(1000)));
            b.page().flash_esp32();
        } else {
            b.page().detect_esp32();
        }
        // The tool runs as two processes, and ending only the one the program started would leave
        // the other holding the port. Both must be seen alive first, or their absence later would
        // prove nothing.
        QVERIFY(b.t.wait_for([&] { return b.board.hangPids().size() == 2; }, 30000));
        const QList<qint64> pids = b.board.hangPids();
        QVERIFY(process_running(pids[0]) && process_running(pids[1]));
        // The wait must be longer than the flash row's 30 s time-out, with room for a busy
        // machine.
        QVERIFY(b.t.wait_for_log("Command timed out", 60000));
        QVERIFY(b.settle());
        // A process that has been told to end may stay visible for a moment, so each one is given
        // time to disappear.
        for (qint64 pid : pids)
            QVERIFY2(b.t.wait_for([&] { return !process_running(pid); }, 20000), qPrintable(QString::number(pid)));
        QVERIFY(b.t.wait_for([&] { return b.status() == "Timeout"; }));

        // The port is free again: the next operation reaches the board.
        QVERIFY(b.idle());
        b.board.setFault("");
        b.page().detect_esp32();
        QVERIFY(b.settle());
        QVERIFY2(b.t.wait_for([&] { return b.status() == "ESP32-D0WD-V3"; }), qPrintable(b.status()));
    }

    void a_missing_tool_is_reported_by_each_operation()
    {
        CoinboxBench b;
        QVERIFY(b.start());
        // The tool disappears after the page was built.
        restore_env();
        set_path_without_simulator();
        b.page().detect_esp32();
        QVERIFY(b.t.wait_for_log("Detection failed: ESPTool not found"));
        QVERIFY(b.t.wait_for([&] { return b.status() == "Error"; }));
        // Even when no tool could be started, the busy state has to be released; otherwise the
        // next operation would be refused and its message would never appear.
        QVERIFY(b.idle());
        b.page().read_esp32_info();
        QVERIFY(b.t.wait_for_log("Failed: ESPTool not found"));
        QVERIFY(b.idle());
        b.page().reset_esp32();
        QVERIFY(b.t.wait_for_log("Reset failed: ESPTool not found"));
    }

private:
    // Read when the test object is created, before any bench has put the simulator on PATH, so it
    // is the original value that cleanup restores.
    QByteArray saved_path = qgetenv("PATH");
    void restore_env() { qputenv("PATH", saved_path); }
    // Only the two system folders remain, so the test relies on no flashing tool being installed
    // in either of them.
    void set_path_without_simulator() { qputenv("PATH", "/usr/bin:/bin"); }
};

QTEST_MAIN(TestBoardOperations)
#include "test_board_operations.moc"
