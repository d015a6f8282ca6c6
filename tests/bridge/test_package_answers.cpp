// Judging the package manager's answers on real outputs.
#include "bridge/package_answers.h"
#include "support/fixture_text.h"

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
};

QTEST_MAIN(TestPackageAnswers)
#include "test_package_answers.moc"
