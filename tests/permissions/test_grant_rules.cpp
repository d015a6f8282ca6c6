// Judging the phone's answers to the grant commands, on recorded answers of real phones.
#include "permissions/grant_rules.h"
#include "bridge/package_answers.h"
#include "support/phone_answer.h"

#include <QTest>

// Checks the functions that turn a phone's raw answer to a grant command into a yes or no, and the
// commands built for the auto-start screens. No phone is involved: recorded texts are paired with
// an exit code and handed straight to the judging function. The same text may be paired with
// different codes, because the text of an answer has to count as well as its exit status.
class TestGrantRules : public QObject {
    Q_OBJECT
private slots:
    void appops_answers_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<QString>("first_line");
        QTest::newRow("ok") << "appops-set.ok" << 0 << true << "";
        QTest::newRow("op unknown on Android 10-11")
            << "appops-set.unknown-op.android10-11" << 255 << false << "Error: Unknown operation string: SCHEDULE_EXACT_ALARM";
        QTest::newRow("unknown package") << "appops-set.unknown-package" << 255 << false
                                         << "Error: No UID for com.example.missing in user 0";
        // The same recorded text as the row above but with exit 0: success must not be read from
        // the status alone.
        QTest::newRow("unknown package, old bridge's exit 0") << "appops-set.unknown-package" << 0 << false
                                                               << "Error: No UID for com.example.missing in user 0";
    }
    void appops_answers()
    {
        QFETCH(QString, fixture);
        QFETCH(int, exit_code);
        // Text and status are set apart from each other, which lets one recording serve several
        // rows. The first line is taken from both output streams combined, and is empty for a
        // grant.
        const ProcessResult r = phone_answer("android/" + fixture, exit_code);
        QTEST(appop_granted(r), "granted");
        QTEST(answer_first_line(r.combined()), "first_line");
    }

    // Nothing said but a failing exit status is no grant (the answer of a phone that died halfway).
    void silent_failure_is_no_grant()
    {
        ProcessResult r;
        r.exit_code = 255;
        QVERIFY(!appop_granted(r));
    }

    void battery_whitelist_answers()
    {
        // The fields are exit code, standard output and standard error.
        QVERIFY(idle_whitelist_added({0, "Added: com.halvencor.brenvolauncher\n", QString()}));
        // The line names the app it added: another app's line is no answer for the launcher.
        QVERIFY(!idle_whitelist_added(phone_answer("android/dumpsys-deviceidle-whitelist.added", 0)));
        // Refused on standard output with exit 0.
        const ProcessResult refused = phone_answer("android/dumpsys-deviceidle-whitelist.unknown-package", 0);
        QVERIFY(!idle_whitelist_added(refused));
        QCOMPARE(answer_first_line(refused.combined()), QString("Unknown package: com.example.missing"));
    }

    void screens_and_home_answers()
    {
        QVERIFY(screen_opened(phone_answer("android/am-start.component.ok", 0)));
        // A screen that was already on top counts as opened, though the phone did not start it
        // anew.
        QVERIFY(screen_opened(phone_answer("android/am-start.delivered-to-top", 0)));
        // Both failures are played with exit 0, so only their text can give them away.
        QVERIFY(!screen_opened(phone_answer("android/am-start.component-missing", 0)));
        QVERIFY(!screen_opened(phone_answer("android/am-start.action-data-unresolved", 0)));
        QVERIFY(home_activity_set(phone_answer("android/cmd-package-set-home-activity.ok", 0)));
        QVERIFY(!home_activity_set(phone_answer("android/cmd-package-set-home-activity.fail", 1)));
    }

    void autostart_commands_follow_the_table()
    {
        const QList<AutostartEntry>& entries = autostart_entries();
        // Size, first and last entry are pinned because the search walks this table in order: the
        // auto-start page test counts its attempts by it.
        QCOMPARE(entries.size(), 6);
        QCOMPARE(autostart_command(entries.first()),
                 QStringList({"shell", "am", "start", "-n",
                              "com.miui.securitycenter/com.miui.permcenter.autostart.AutoStartManagementActivity"}));
        // The last entry is no maker's screen but the app's own details page, the fallback when no
        // earlier entry opens.
        QCOMPARE(autostart_command(entries.last()), app_details_command());
        QCOMPARE(app_details_command(),
                 QStringList({"shell", "am", "start", "-a", "android.settings.APPLICATION_DETAILS_SETTINGS", "-d",
                              "package:com.halvencor.brenvolauncher"}));
    }
};

QTEST_MAIN(TestGrantRules)
#include "test_grant_rules.moc"
