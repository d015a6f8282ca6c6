// The board's answers judged from the flashing tool's recorded runs: what the Coinbox page shows
// (its log line, status and advice) comes from the outcome, the line and the port's trouble.
#include "coinbox/esptool_fixture.h"
#include "operations/board.h"

#include <QTest>
#include <functional>

namespace {
// The keys are the words used in the "judge" column. A word that is missing here would give an
// empty function, and calling that throws, so a new judge has to be entered here before a row
// names it.
const QMap<QString, std::function<BoardAnswer(const ProcessResult&)>> kJudges{
    {"erase", judge_erase}, {"reset", judge_reset}, {"flash", judge_flash}, {"info", judge_info}};
} // namespace

class TestBoardAnswers : public QObject {
    Q_OBJECT

private slots:
    void judged_data()
    {
        // The enums are stored as int, a type the table takes without registration, so the test
        // casts its answers the same way before comparing.
        QTest::addColumn<QString>("judge");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("trouble");
        QTest::addColumn<QString>("line");
        // "any" fills the trouble column of the rows that succeed. It is never compared there,
        // because the test looks at the trouble only after a refusal.
        const int ok = int(BoardOutcome::Done), refused = int(BoardOutcome::Refused), any = int(PortTrouble::Unknown);
        QTest::newRow("erase 4.x") << "erase" << "v4.erase_flash.ok.txt" << ok << any << "";
        QTest::newRow("erase 5.x") << "erase" << "v5.erase_flash.ok.txt" << ok << any << "";
        QTest::newRow("erase, serial noise")
            << "erase" << "v4.erase_flash.stream-stopped.txt" << refused << int(PortTrouble::ConnectionLost)
            << "A fatal error occurred: Serial data stream stopped: Possible serial noise or corruption.";
        QTest::newRow("flash 4.x") << "flash" << "v4.write_flash.ok.txt" << ok << any << "";
        // The recorded output has terminal colour codes in it, so this row depends on the
        // stripping done in the test.
        QTest::newRow("flash 5.x, coloured") << "flash" << "v5.write_flash.ok.term-xterm.txt" << ok << any << "";
        QTest::newRow("flash, cable lost")
            << "flash" << "v4.write_flash.serial-exception.txt" << refused << int(PortTrouble::ConnectionLost)
            << "A serial exception error occurred: write failed: [Errno 5] Input/output error";
        QTest::newRow("info") << "info" << "v4.flash_id.info.ok.txt" << ok << any << "";
        QTest::newRow("info, port missing")
            << "info" << "v5.flash_id.port-missing.txt" << refused << int(PortTrouble::Missing)
            << "A fatal error occurred: Could not open /dev/ttyUSB9, the port is busy or doesn't exist.";
        // Uses the same recording as the info row above: a port that cannot be opened has to give
        // the same trouble and line under either judge.
        QTest::newRow("reset, port missing")
            << "reset" << "v5.flash_id.port-missing.txt" << refused << int(PortTrouble::Missing)
            << "A fatal error occurred: Could not open /dev/ttyUSB9, the port is busy or doesn't exist.";
    }
    void judged()
    {
        QFETCH(QString, judge);
        QFETCH(QString, fixture);
        QFETCH(int, trouble);
        ProcessResult r = esptool_fixture(fixture);
        // As the runner hands it on: without colour codes.
        r.stdout_text = strip_escape_sequences(r.stdout_text);
        r.stderr_text = strip_escape_sequences(r.stderr_text);
        const BoardAnswer a = kJudges.value(judge)(r);
        // QTEST fetches the expected value from the named column itself, which is why outcome and
        // line are not fetched above.
        QTEST(int(a.outcome), "outcome");
        QTEST(a.line, "line");
        if (a.outcome == BoardOutcome::Refused)
            QCOMPARE(int(a.trouble), trouble);
    }

    // A tool ended by a signal is no refusal of the board, whatever it printed before.
    void stopped_by_a_signal()
    {
        // The same text, judged as a flash without a signal, is a refusal with a lost connection.
        // Here it must give Stopped under every judge, so the signal has to be looked at before
        // the output.
        for (const QString& judge : kJudges.keys()) {
            ProcessResult r = esptool_fixture("v4.write_flash.serial-exception.txt");
            // Set after loading, so the text stays as recorded and only the way the process ended
            // changes.
            r.exit_code = -1;
            r.crashed = true;
            r.signal = 9;
            const BoardAnswer a = kJudges.value(judge)(r);
            QCOMPARE(int(a.outcome), int(BoardOutcome::Stopped));
            QCOMPARE(a.line, QString("esptool was stopped (signal 9)"));
        }
    }
};

QTEST_GUILESS_MAIN(TestBoardAnswers)
#include "test_board_answers.moc"
