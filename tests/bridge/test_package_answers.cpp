// Judging the package manager's answers on real outputs.
#include "bridge/package_answers.h"
#include "support/fixture_text.h"
#include "support/phone_answer.h"

#include <QTest>

class TestPackageAnswers : public QObject {
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<bool>("disable");
        QTest::addColumn<bool>("reinstalled");
        QTest::newRow("enable ok") << "pm-enable.ok.txt" << 0 << true << true << false;
        QTest::newRow("disable ok") << "pm-disable-user.ok.txt" << 0 << true << true << false;
        QTest::newRow("disable unknown package") << "pm-disable-user.unknown-package.android12-14.stderr.txt" << 255
                                                 << false << false << false;
        QTest::newRow("install-existing ok") << "pm-install-existing.ok.txt" << 0 << true << true << true;
        QTest::newRow("install-existing unknown") << "pm-install-existing.unknown.txt" << 1 << false << false << false;
    }
    void answers()
    {
        QFETCH(QString, file);
        QFETCH(int, exit_code);
        const QString out = fixture_text("android/" + file);
        QTEST(enable_accepted(exit_code, out), "enable");
        QTEST(disable_accepted(exit_code, out), "disable");
        QTEST(reinstall_counted(out), "reinstalled");
    }

    void words_count_whatever_the_exit_status()
    {
        QVERIFY(enable_accepted(1, "Package x New State: enabled"));
        QVERIFY(disable_accepted(1, "already DISABLED"));
        QVERIFY(!disable_accepted(1, "Error"));
    }

    // The line a refusal is reported with, on the phone's real refusals.
    void refusal_lines_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("line");
        QTest::newRow("am start, missing activity")
            << "am-start.component-missing" << 0 << "Error: Activity class {com.example.app/com.example.app.Missing} does not exist.";
        QTest::newRow("dpm usage, Android 11") << "dpm-add-user-restriction.android11" << 0
                                               << "Error: unknown command 'add-user-restriction'";
        QTest::newRow("dpm help, Android 14") << "dpm-add-user-restriction.android14" << 255
                                              << "Unknown command: add-user-restriction";
        QTest::newRow("uninstall for user 0") << "pm-uninstall-k-user0.not-installed-for-user" << 1
                                              << "Failure [not installed for 0]";
        QTest::newRow("exception banner") << "pm-disable-user.unknown-package.android12-14" << 255
                                          << "java.lang.IllegalArgumentException: Unknown package: com.example.missing";
    }
    void refusal_lines()
    {
        QFETCH(QString, fixture);
        QFETCH(int, exit_code);
        QTEST(refusal_line(phone_answer("android/" + fixture, exit_code)), "line");
    }

    void uninstall_answers()
    {
        QVERIFY(uninstall_accepted(0, fixture_text("android/pm-uninstall-k-user0.ok.txt")));
        QVERIFY(!uninstall_accepted(1, fixture_text("android/pm-uninstall-k-user0.not-installed-for-user.txt")));
        QVERIFY(!uninstall_accepted(1, ""));
    }
};

QTEST_MAIN(TestPackageAnswers)
#include "test_package_answers.moc"
