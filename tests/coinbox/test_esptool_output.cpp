// Reading the flashing tool's answers and choosing its command lines, on recorded runs of
// esptool 4.x and 5.x.
#include "operations/esptool_commands.h"
#include "operations/esptool_output.h"
#include "coinbox/esptool_fixture.h"

#include <QRegularExpression>
#include <QTest>
#include <algorithm>

// Feeds recorded esptool output, and a few texts written out here, to the functions that read the
// tool's answers, and checks the argument lists and archive choices made for it. No tool is run
// and no state passes between tests. Most tests come as a table and a body: a row names a fixture,
// esptool_fixture() turns it into a ProcessResult, and its text goes to the parser, through
// strip_escape_sequences() where colours or in-place bars may occur. The same expectations are
// held against both output families, so a change made for one shows at once if it breaks the
// other.
class TestEsptoolOutput : public QObject {
    Q_OBJECT
private slots:
    void chip_line_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("chip"); // empty: no chip line
        // Tells apart two reasons for a missing chip line: a board that does not answer says
        // "Failed to connect", a port that is not there does not.
        QTest::addColumn<bool>("failed_to_connect");
        QTest::newRow("4.x detect") << "v4.flash_id.detect.ok.txt" << "ESP32-D0WD-V3 (revision v3.1)" << false;
        QTest::newRow("4.x old die") << "v4.chip_id.ok.txt" << "ESP32-D0WDQ6 (revision v1.0)" << false;
        QTest::newRow("5.x padded Chip type") << "v5.flash_id.detect.ok.txt" << "ESP32-D0WD-V3 (revision v3.1)" << false;
        QTest::newRow("5.x coloured") << "v5.write_flash.ok.term-xterm.txt" << "ESP32-D0WD-V3 (revision v3.1)" << false;
        QTest::newRow("4.x silent board") << "v4.flash_id.no-serial-data.txt" << "" << true;
        QTest::newRow("4.x wrong boot mode") << "v4.flash_id.wrong-boot-mode.txt" << "" << true;
        // The error went to stderr, so the body has to read combined() and not stdout alone.
        QTest::newRow("5.x silent board, error on stderr") << "v5.flash_id.no-serial-data.txt" << "" << true;
        QTest::newRow("4.x port missing") << "v4.flash_id.port-missing.txt" << "" << false;
        QTest::newRow("5.x port missing") << "v5.flash_id.port-missing.txt" << "" << false;
    }
    void chip_line()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, chip);
        QFETCH(bool, failed_to_connect);
        const QString out = strip_escape_sequences(esptool_fixture(fixture).combined());
        // value_or turns "no chip line" into an empty string, which is what the table writes for
        // it.
        QCOMPARE(parse_chip_line(out).value_or(QString()), chip);
        // Looks at the recording itself, so a fixture swapped for the wrong run is noticed.
        QCOMPARE(out.contains("Failed to connect"), failed_to_connect);
    }

    // Refused and missing ports share the headline "the port is busy or doesn't exist"; only the
    // detail beside it separates them, so both kinds are listed.
    void port_permission_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("denied");
        QTest::newRow("4.x port of the dialout group") << "v4.flash_id.port-denied.txt" << true;
        QTest::newRow("5.x port of the dialout group, error on stderr") << "v5.flash_id.port-denied.txt" << true;
        QTest::newRow("4.x port missing") << "v4.flash_id.port-missing.txt" << false;
        QTest::newRow("4.x port missing on Windows") << "v4.flash_id.port-missing.windows.txt" << false;
        QTest::newRow("5.x port missing") << "v5.flash_id.port-missing.txt" << false;
        QTest::newRow("4.x silent board") << "v4.flash_id.no-serial-data.txt" << false;
        QTest::newRow("4.x detect") << "v4.flash_id.detect.ok.txt" << false;
        QTest::newRow("4.x flash, cable pulled") << "v4.write_flash.serial-exception.txt" << false;
    }
    // The recorded refusals of a port this user may not open read as a permission problem.
    void port_permission()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, denied);
        // Asks only whether the trouble is NoPermission; which other kind it may be is covered by
        // failures_name_their_cause.
        QCOMPARE(judge_failure(esptool_fixture(fixture).combined()).trouble == PortTrouble::NoPermission, denied);
    }

    void chip_line_first_marker_wins()
    {
        // Both markers occur and the earlier line is taken: the indented "Chip is" gives "ESP32
        // (a)" with the blanks trimmed from both ends, and "other" is ignored.
        QCOMPARE(parse_chip_line("x\n  Chip is ESP32 (a)  \nChip type: other\n").value(), QString("ESP32 (a)"));
        // The padding after the colon goes, while both bracketed parts stay.
        QCOMPARE(parse_chip_line("Chip type:   ESP32-S3 (QFN56) (revision v0.2)\n").value(),
                 QString("ESP32-S3 (QFN56) (revision v0.2)"));
        // The short name ends before the first bracket; a name without one comes back whole.
        QCOMPARE(short_chip_name("ESP32-D0WDQ6 (revision 1)"), QString("ESP32-D0WDQ6"));
        QCOMPARE(short_chip_name("ESP32-C3"), QString("ESP32-C3"));
    }

    void escape_sequences_go_before_anything_is_read()
    {
        const QString coloured = strip_escape_sequences(esptool_fixture("v5.write_flash.ok.term-xterm.txt").combined());
        QVERIFY(!coloured.contains(QChar(0x1b)));
        // The text has to begin with the word itself, with no remains of a colour code before it.
        QVERIFY(coloured.startsWith("Warning: Deprecated: Option '--flash_mode'"));
        QVERIFY(coloured.contains("\nConnected to ESP32 on /dev/ttyUSB0:\n"));
        // The same run without colours logs the same lines.
        const QString plain = esptool_fixture("v5.write_flash.ok.txt").combined();
        // Logging coloured output depends on stripping it first; afterwards the two runs must be
        // indistinguishable.
        QCOMPARE(flash_log_lines(coloured), flash_log_lines(plain));
        // Two less common forms: a window title, which goes together with its text up to the bell
        // character, and a character set switch, of which no "(B" may stay behind. In C++ a hex
        // escape swallows any hex digits after it, so take care when changing the letter that
        // follows \x07.
        QCOMPARE(strip_escape_sequences("\x1b]0;title\x07ok \x1b(Bx"), QString("ok x"));
    }

    void progress_data()
    {
        QTest::addColumn<QString>("fixture");
        // The last percentage of the run, so a run that broke off shows how far it got.
        QTest::addColumn<double>("percent");
        QTest::newRow("4.x to the end") << "v4.write_flash.ok.txt" << 100.0;
        QTest::newRow("4.x chip stops at 7 %") << "v4.write_flash.chip-stopped-responding.txt" << 7.0;
        QTest::newRow("4.x unplugged") << "v4.11.write_flash.serial-exception.txt" << 7.0;
        QTest::newRow("5.x bar") << "v5.write_flash.ok.txt" << 100.0;
        QTest::newRow("5.x chip stops at 5 %") << "v5.write_flash.chip-stopped-responding.txt" << 5.0;
        QTest::newRow("5.x in-place bar") << "v5.write_flash.ok.term-xterm.txt" << 100.0;
        QTest::newRow("5.3 with verification") << "v5.3.write_flash.ok.txt" << 100.0;
    }
    void progress()
    {
        QFETCH(QString, fixture);
        QFETCH(double, percent);
        // Progress is read from stdout alone, unlike the failure tests, which need both streams.
        const QString out = strip_escape_sequences(esptool_fixture(fixture).stdout_text);
        // No real percentage is -1, so a run in which none was found cannot match a row by
        // accident.
        QCOMPARE(last_progress_percent(out).value_or(-1), percent);
    }

    void progress_in_pieces()
    {
        // Of two complete percentages the later one counts, 10 and not 7.
        QCOMPARE(last_progress_percent("Writing at 0x0000c1a4... (7 %)\nWriting at 0x00013262... (10 %)\n").value(), 10.0);
        // The 5.x form differs in three ways: a leading carriage return, a bar before the number,
        // and a decimal with no blank before the sign.
        QCOMPARE(last_progress_percent("\rWriting at 0x00013262 [=>      ]   7.5% 49152/654321 bytes... ").value(), 7.5);
        // "(1" might still become 1, 10 or 100, so nothing is reported until the percent sign has
        // arrived.
        QVERIFY(!last_progress_percent("Writing at 0x00013262... (1").has_value());
        // A number on its own is not progress: the 2.6 here counts seconds.
        QVERIFY(!last_progress_percent("Chip erase completed successfully in 2.6 seconds.\n").has_value());
    }

    void flash_judgement_data()
    {
        QTest::addColumn<QString>("fixture");
        // With -1 the body uses the fixture's own exit code; another value replaces it, which
        // tries a combination that was not recorded.
        QTest::addColumn<int>("exit_code"); // -1: as recorded
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("mentions_timeout");
        QTest::newRow("4.x ok") << "v4.write_flash.ok.txt" << -1 << true << false;
        QTest::newRow("5.x erase ok") << "v5.write_flash.erase.ok.txt" << -1 << true << false;
        // The recording contains "Hash of data verified.", and that outweighs the exit code of 2.
        QTest::newRow("verified but exit 2") << "v4.11.write_flash.erase.ok.txt" << 2 << true << false;
        QTest::newRow("chip stopped") << "v4.write_flash.chip-stopped-responding.txt" << -1 << false << false;
        QTest::newRow("5.x unplugged") << "v5.write_flash.serial-exception.txt" << -1 << false << false;
        QTest::newRow("write timeout") << "v4.write_flash.write-timeout.txt" << -1 << false << true;
    }
    void flash_judgement()
    {
        QFETCH(QString, fixture);
        QFETCH(int, exit_code);
        QFETCH(bool, ok);
        QFETCH(bool, mentions_timeout);
        const ProcessResult r = esptool_fixture(fixture);
        QCOMPARE(flash_succeeded(exit_code < 0 ? r.exit_code : exit_code, r.combined()), ok);
        // A check on the recorded text, not on the judgement: it makes sure the timeout row really
        // holds a timeout.
        QCOMPARE(r.combined().toLower().contains("timeout"), mentions_timeout);
    }

    void flash_log_lines_keep_the_relevant_ones_in_order()
    {
        const QStringList lines = flash_log_lines(esptool_fixture("v4.11.write_flash.erase.ok.txt").combined());
        // The first six lines in order, so both a dropped line and an extra one among them would
        // fail.
        QCOMPARE(lines.mid(0, 6), (QStringList{"Detecting chip type... ESP32", "Chip is ESP32-D0WD-V3 (revision v3.1)",
                                               "Configuring flash size...",
                                               "Erasing flash (this may take a while)...",
                                               "Chip erase completed successfully in 2.6 seconds.",
                                               "Compressed 1048576 bytes to 654321..."}));
        // Counted from the end, so that the number of lines in between is left open.
        QCOMPARE(lines.mid(lines.size() - 3),
                 (QStringList{"Wrote 1048576 bytes (654321 compressed) at 0x00000000 in 14.8 seconds (effective 566.8 kbit/s)...",
                              "Hash of data verified.", "Leaving..."}));
        // The reset message and blank lines are left out of the log.
        QVERIFY(!lines.contains("Hard resetting via RTS pin..."));
        QVERIFY(!lines.contains(""));
        // The write's forty progress lines are kept as their last one, of either family.
        for (const char* f : {"v4.write_flash.ok.txt", "v5.write_flash.ok.txt", "v4.write_flash.chip-stopped-responding.txt"}) {
            const QStringList progress = flash_log_lines(esptool_fixture(f).combined()).filter(QRegularExpression("^Writing at"));
            // The collapsed line has to be a single one, and the next check makes it the newest:
            // its percentage equals that of the whole output, also for the run that stopped early.
            QCOMPARE(progress.size(), 1);
            QCOMPARE(last_progress_percent(progress.first()), last_progress_percent(esptool_fixture(f).combined()));
        }
    }

    void info_lines_of_both_families()
    {
        // The lines come in the order printed and with their wording unchanged.
        QCOMPARE(info_lines(esptool_fixture("v4.11.flash_id.info.ok.txt").combined()),
                 (QStringList{"Chip is ESP32-D0WD-V3 (revision v3.1)",
                              "Features: WiFi, BT, Dual Core, 240MHz, VRef calibration in efuse, Coding Scheme None",
                              "Crystal is 40MHz", "MAC: 24:0a:c4:5e:31:8c", "Manufacturer: 20",
                              "Detected flash size: 4MB"}));
        // 5.x names the chip and the crystal in words of its own.
        QCOMPARE(info_lines(esptool_fixture("v5.flash_id.detect.ok.txt").combined()),
                 (QStringList{"Chip type:          ESP32-D0WD-V3 (revision v3.1)",
                              "Features:           Wi-Fi, BT, Dual Core + LP Core, 240MHz, Vref calibration in eFuse, Coding Scheme None",
                              "Crystal frequency:  40MHz", "MAC:                24:0a:c4:5e:31:8c", "Manufacturer: 20",
                              "Detected flash size: 4MB"}));
    }

    // Rows with slower_baud set are exactly those with ConnectionLost: a slower rate may help a
    // link that broke during the work, but not a port that is missing, busy or refused, nor a
    // board that never answered.
    void failures_name_their_cause_data()
    {
        QTest::addColumn<QString>("fixture"); // or the output itself, when it has no ".txt"
        QTest::addColumn<int>("trouble");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<bool>("slower_baud");
        using T = PortTrouble;
        QTest::newRow("4.x port missing") << "v4.flash_id.port-missing.txt" << int(T::Missing)
            << "A fatal error occurred: Could not open /dev/ttyUSB9, the port is busy or doesn't exist." << false;
        QTest::newRow("5.x port missing, on stderr") << "v5.flash_id.port-missing.txt" << int(T::Missing)
            << "A fatal error occurred: Could not open /dev/ttyUSB9, the port is busy or doesn't exist." << false;
        QTest::newRow("Windows port missing") << "v4.flash_id.port-missing.windows.txt" << int(T::Missing)
            << "A fatal error occurred: Could not open COM9, the port is busy or doesn't exist." << false;
        // Written out instead of recorded. The lock error has a headline of its own, and the hint
        // after it must not be taken as the cause.
        QTest::newRow("4.8+ port locked by another process")
            << "esptool.py v4.11.0\nSerial port /dev/ttyUSB0\n\nA fatal error occurred: Could not exclusively lock port "
               "/dev/ttyUSB0: [Errno 11] Resource temporarily unavailable\n\nHint: Check if the port is not used by another task\n"
            << int(T::Busy) << "A fatal error occurred: Could not exclusively lock port /dev/ttyUSB0: [Errno 11] Resource temporarily unavailable"
            << false;
        // The headline is the same as for a missing port; the PermissionError in the next line
        // makes it Busy. On Windows that error means another program holds the port, whereas Errno
        // 13 in the Linux row below means missing rights.
        QTest::newRow("Windows port held open")
            << "A fatal error occurred: Could not open COM5, the port is busy or doesn't exist.\n(could not open port 'COM5': "
               "PermissionError(13, 'Access is denied.', None, 5))\n\nHint: Check if the port is not used by another task\n"
            << int(T::Busy) << "A fatal error occurred: Could not open COM5, the port is busy or doesn't exist." << false;
        // The cause is the text inside the outer brackets, without the brackets themselves,
        // because the headline would suggest a busy or missing port.
        QTest::newRow("Linux user not in dialout")
            << "A fatal error occurred: Could not open /dev/ttyUSB0, the port is busy or doesn't exist.\n([Errno 13] could not open "
               "port /dev/ttyUSB0: [Errno 13] Permission denied: '/dev/ttyUSB0')\n\nHint: Try to add user into dialout or uucp group.\n"
            << int(T::NoPermission)
            << "[Errno 13] could not open port /dev/ttyUSB0: [Errno 13] Permission denied: '/dev/ttyUSB0'" << false;
        // The serial library's line, not esptool's "busy or doesn't exist" beside the dialout advice.
        QTest::newRow("4.x port of the dialout group") << "v4.flash_id.port-denied.txt" << int(T::NoPermission)
            << "[Errno 13] could not open port /dev/ttyUSB0: [Errno 13] Permission denied: '/dev/ttyUSB0'" << false;
        QTest::newRow("5.x port of the dialout group") << "v5.flash_id.port-denied.txt" << int(T::NoPermission)
            << "[Errno 13] could not open port /dev/ttyUSB0: [Errno 13] Permission denied: '/dev/ttyUSB0'" << false;
        QTest::newRow("silent board") << "v4.flash_id.no-serial-data.txt" << int(T::NoAnswer)
            << "A fatal error occurred: Failed to connect to Espressif device: No serial data received." << false;
        QTest::newRow("4.7 write timeout") << "v4.write_flash.write-timeout.txt" << int(T::ConnectionLost)
            << "A serial exception error occurred: Write timeout" << true;
        QTest::newRow("4.11 lost connection") << "v4.11.write_flash.serial-exception.txt" << int(T::ConnectionLost)
            << "A serial exception error occurred: write failed: [Errno 5] Input/output error" << true;
        QTest::newRow("5.x chip stopped") << "v5.write_flash.chip-stopped-responding.txt" << int(T::ConnectionLost)
            << "A fatal error occurred: The chip stopped responding." << true;
        // The text speaks of a port that could not be opened, yet it follows a serial exception
        // during the run, so the row expects ConnectionLost and not Missing.
        QTest::newRow("5.x unplugged") << "v5.write_flash.serial-exception.txt" << int(T::ConnectionLost)
            << "A serial exception error occurred: [Errno 2] could not open port /dev/ttyUSB0: [Errno 2] No such file or directory: '/dev/ttyUSB0'"
            << true;
        QTest::newRow("serial noise") << "v4.erase_flash.stream-stopped.txt" << int(T::ConnectionLost)
            << "A fatal error occurred: Serial data stream stopped: Possible serial noise or corruption." << true;
        // The fatal line comes after a progress line and the reset message, neither of which may
        // become the cause.
        QTest::newRow("5.3.1 silent mid-write")
            << "Writing at 0x0000c1a4 [>    ]   5.0% 32768/654321 bytes...\n\nHard resetting via RTS pin...\n\n"
               "A fatal error occurred: No more data to read from the serial port.\n"
            << int(T::ConnectionLost) << "A fatal error occurred: No more data to read from the serial port." << true;
        // Without a fatal line the last line with text is used; the blank one at the end is passed
        // over.
        QTest::newRow("no fatal line: the last meaningful one")
            << "esptool.py v4.7.0\nesptool: error: argument --baud/-b: invalid arg_auto_int value: 'fast'\n\n"
            << int(T::Unknown) << "esptool: error: argument --baud/-b: invalid arg_auto_int value: 'fast'" << false;
        // Empty output must give Unknown and an empty cause.
        QTest::newRow("nothing printed") << "" << int(T::Unknown) << "" << false;
    }
    void failures_name_their_cause()
    {
        QFETCH(QString, fixture);
        QFETCH(bool, slower_baud);
        // The ending decides how the column is read, so output written out in a row must not
        // itself end in ".txt".
        const QString out = fixture.endsWith(".txt") ? esptool_fixture(fixture).combined() : fixture;
        const ToolFailure f = judge_failure(out);
        // QTEST fetches the expected value from the named column, so trouble and cause need no
        // QFETCH.
        QTEST(int(f.trouble), "trouble");
        QTEST(f.cause, "cause");
        QCOMPARE(needs_slower_baud(out), slower_baud);
    }

    void failure_statuses_and_advice()
    {
        // The kind of trouble is added after a colon; for Unknown, in the next line, the headline
        // stands alone.
        QCOMPARE(failure_status("Not detected", PortTrouble::Busy), QString("Not detected: port busy"));
        QCOMPARE(failure_status("Erase failed", PortTrouble::Unknown), QString("Erase failed"));
        // Advice depends on the system as well as on the trouble: the dialout group is named for
        // Linux and must not appear for Darwin.
        QCOMPARE(failure_advice(PortTrouble::NoPermission, "Linux"), QString("Add your user to the dialout group, then log in again"));
        QVERIFY(!failure_advice(PortTrouble::NoPermission, "Darwin").contains("dialout"));
        QCOMPARE(failure_advice(PortTrouble::ConnectionLost, "Windows"), QString("Try a slower baud rate"));
    }

    void progress_read_once_as_it_arrives_data()
    {
        QTest::addColumn<QString>("fixture");
        // The small sizes cut through numbers, escape sequences and line ends; 256 bytes can hold
        // several percentages at once.
        QTest::addColumn<int>("piece");
        QTest::newRow("4.x, 7-byte pieces") << "v4.write_flash.ok.txt" << 7;
        QTest::newRow("5.x, 13-byte pieces") << "v5.write_flash.ok.txt" << 13;
        QTest::newRow("5.x in place, 1-byte pieces") << "v5.write_flash.ok.term-xterm.txt" << 1;
        QTest::newRow("5.x in place, 256-byte pieces") << "v5.write_flash.ok.term-xterm.txt" << 256;
    }
    void progress_read_once_as_it_arrives()
    {
        QFETCH(QString, fixture);
        QFETCH(int, piece);
        // The reader is fed bytes, as a process delivers them, so the recorded text is turned back
        // into UTF-8 first.
        const QByteArray out = esptool_fixture(fixture).stdout_text.toUtf8();
        FlashProgressReader reader;
        QList<double> seen;
        // mid() shortens the last piece by itself when fewer bytes are left.
        for (qsizetype at = 0; at < out.size(); at += piece) {
            if (const std::optional<double> p = reader.feed(out.mid(at, piece)))
                seen << p.value();
        }
        // The percentages the tool printed, in order, none read from a half-arrived number; a
        // piece holding several hands on only the newest.
        QList<double> printed;
        // Splits at carriage returns as well, because the in-place bar rewrites its line with them
        // and would otherwise count as one long line.
        for (const QString& line : strip_escape_sequences(QString::fromUtf8(out)).split(QRegularExpression("[\r\n]")))
            if (const std::optional<double> p = last_progress_percent(line))
                printed << p.value();
        // Drops only equal neighbours, so the same percentage handed on twice in a row counts
        // once.
        seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
        qsizetype at = 0;
        for (double p : seen) {
            // Each search starts where the last match was. A percentage that occurs only earlier,
            // or one read from half a number and never printed, gives -1 and fails.
            at = printed.indexOf(p, at);
            QVERIFY2(at >= 0, qPrintable(QString::number(p)));
        }
        // Skipping is allowed for large pieces, but the final percentage must always arrive.
        QCOMPARE(seen.last(), printed.last());
        // Sizes 1, 7 and 13 fall under this; for 256 only the order and the last value are
        // checked.
        if (piece < 20) // small pieces: every percentage on its own
            QCOMPARE(seen, printed);
    }

    void progress_after_a_long_line()
    {
        // A line of 160 000 characters arriving in 256-byte pieces, then a percentage split in two.
        FlashProgressReader reader;
        const QByteArray noise(160000, 'x');
        // 160000 / 256 makes 625 whole pieces with no line end among them, and none may yield a
        // value.
        for (qsizetype at = 0; at < noise.size(); at += 256)
            QVERIFY(!reader.feed(noise.mid(at, 256)).has_value());
        // The line end closes the long line and the percentage begins, still without its number.
        QVERIFY(!reader.feed("\nWriting at 0x0000c1a4... (").has_value());
        // The second half completes "(7 %)", so 7 is returned although the next line has already
        // begun.
        QCOMPARE(reader.feed("7 %)\nWriting at").value_or(-1), 7.0);
    }

    void erase_judgement()
    {
        const ProcessResult ok = esptool_fixture("v4.erase_flash.ok.txt");
        QVERIFY(erase_succeeded(ok.exit_code, ok.combined()));
        // The output says the erase was done, so an exit code of 1 does not turn it into a
        // failure.
        QVERIFY(erase_succeeded(1, ok.combined()));
        const ProcessResult v5 = esptool_fixture("v5.erase_flash.ok.txt");
        QVERIFY(erase_succeeded(v5.exit_code, v5.combined()));
        const ProcessResult stopped = esptool_fixture("v4.erase_flash.stream-stopped.txt");
        // Neither the exit code nor the text of the interrupted run may count as success.
        QVERIFY(!erase_succeeded(stopped.exit_code, stopped.combined()));
    }

    // Windows has one key whatever the machine, machine names are compared without regard to case,
    // and a system that is not known, such as FreeBSD, falls back to the plain Linux key.
    void archive_choice_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("archive");
        QTest::newRow("Windows on x86") << "Windows" << "AMD64" << "Windows" << "esptool.zip";
        QTest::newRow("Windows on ARM") << "Windows" << "ARM64" << "Windows" << "esptool.zip";
        QTest::newRow("macOS arm64") << "Darwin" << "arm64" << "Darwin_arm64" << "esptool.tar.gz";
        QTest::newRow("macOS aarch64 upper case") << "Darwin" << "AARCH64" << "Darwin_arm64" << "esptool.tar.gz";
        QTest::newRow("macOS Intel") << "Darwin" << "x86_64" << "Darwin_x86_64" << "esptool.tar.gz";
        QTest::newRow("Linux on 64-bit ARM") << "Linux" << "aarch64" << "Linux_aarch64" << "esptool.tar.gz";
        QTest::newRow("Linux on 32-bit ARM") << "Linux" << "armv7l" << "Linux_armv7" << "esptool.tar.gz";
        QTest::newRow("Linux on a PC") << "Linux" << "x86_64" << "Linux" << "esptool.tar.gz";
        QTest::newRow("other system") << "FreeBSD" << "amd64" << "Linux" << "esptool.tar.gz";
    }
    void archive_choice()
    {
        QFETCH(QString, system);
        QFETCH(QString, machine);
        QFETCH(QString, key);
        QFETCH(QString, archive);
        QCOMPARE(esptool_archive_key(system, machine), key);
        // The name depends on the key alone: the zip for Windows, a tar.gz for the others.
        QCOMPARE(esptool_archive_name(key), archive);
    }

    void command_lines()
    {
        FlashRequest r{"/dev/ttyUSB0", "921600", "qio", "80m", true, "/tmp/my fw.bin"};
        // The path with a blank stays one element, since arguments travel as a list and need no
        // quoting. The underscore spellings are those of 4.x; a recorded 5.x run answers
        // --flash_mode with a deprecation warning and still goes through.
        QCOMPARE(flash_args(r), (QStringList{"--port", "/dev/ttyUSB0", "--baud", "921600", "--chip", "auto", "write_flash",
                                             "--flash_mode", "qio", "--flash_freq", "80m", "--erase-all", "0x0",
                                             "/tmp/my fw.bin"}));
        r.erase_all = false;
        // Index 9 is "--flash_freq"; from there on, "--erase-all" must be gone and the address
        // must follow the frequency directly.
        QCOMPARE(flash_args(r).mid(9), (QStringList{"--flash_freq", "80m", "0x0", "/tmp/my fw.bin"}));
        // Detection takes no baud rate from the caller and uses 115200, while reset and erase pass
        // on the one they are given.
        QCOMPARE(detect_args("COM3"), (QStringList{"--port", "COM3", "--baud", "115200", "flash_id"}));
        QCOMPARE(reset_args("COM3", "460800"),
                 (QStringList{"--port", "COM3", "--baud", "460800", "--after", "hard_reset", "chip_id"}));
        QCOMPARE(erase_args("COM3", "230400"), (QStringList{"--port", "COM3", "--baud", "230400", "erase_flash"}));
    }

    void settings_texts()
    {
        // The text is cut at the separator with blanks around it, so the hyphen in "USB-SERIAL"
        // plays no part; the next line does the same with a long dash.
        QCOMPARE(port_from_text("COM7 - USB-SERIAL CH340").value(), QString("COM7"));
        QCOMPARE(port_from_text("/dev/ttyUSB1 \u2014 CP2102 USB to UART Bridge Controller").value(), QString("/dev/ttyUSB1"));
        QCOMPARE(port_from_text(" /dev/ttyUSB0 ").value(), QString("/dev/ttyUSB0"));
        // No port is an empty optional, not an empty string, and blanks alone count as none.
        QVERIFY(!port_from_text("").has_value());
        QVERIFY(!port_from_text("   ").has_value());
        // Only the number is kept, so the remark in brackets never reaches the command line.
        QCOMPARE(baud_from_text("115200 (Slow)"), QString("115200"));
        QCOMPARE(baud_from_text("230400"), QString("230400"));
        QCOMPARE(flash_mode_from_text("QIO"), QString("qio"));
    }
};

// The guiless main needs no display, as nothing here touches a widget.
QTEST_GUILESS_MAIN(TestEsptoolOutput)
#include "test_esptool_output.moc"
