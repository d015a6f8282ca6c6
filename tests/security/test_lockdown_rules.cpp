// Home-app detection, the Super Admin command answers and the reset screens, on real outputs.
#include "security/lockdown_rules.h"
#include "support/fixture_text.h"
#include "support/phone_answer.h"

#include <QTest>

class TestLockdownRules : public QObject {
    Q_OBJECT
private slots:
    void home_from_resolve_activity_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("package");
        QTest::addColumn<int>("kind");
        // The full dump names the class first ("name=" without "/"), then "packageName=".
        QTest::newRow("stock launcher") << fixture_text("android/cmd-package-resolve-activity.home.android13-14.txt")
                                        << "com.android.launcher3" << int(HomeKind::Other);
        QTest::newRow("Brenvo") << "ActivityInfo:\n  name=com.halvencor.brenvolauncher.MainActivity\n"
                                   "  packageName=com.halvencor.brenvolauncher\n"
                                << "com.halvencor.brenvolauncher" << int(HomeKind::Brenvo);
        QTest::newRow("chooser") << "priority=0 preferredOrder=0 match=0x0 specificIndex=-1 isDefault=false\nActivityInfo:\n"
                                    "  name=com.android.internal.app.ResolverActivity\n  packageName=android\n"
                                 << "android" << int(HomeKind::Chooser);
        QTest::newRow("nothing") << fixture_text("android/cmd-package-resolve-activity.none.txt") << "" << int(HomeKind::Nothing);
        QTest::newRow("packageName= ends at a blank") << "  packageName=com.example.home enabled=true\n"
                                                      << "com.example.home" << int(HomeKind::Other);
        QTest::newRow("name= with a slash") << "name=com.example.home/.HomeActivity\n" << "com.example.home"
                                            << int(HomeKind::Other);
        QTest::newRow("first matching line wins") << "x name=com.first.home/.A\n packageName=com.second.home\n"
                                                  << "com.first.home" << int(HomeKind::Other);
    }
    void home_from_resolve_activity()
    {
        QFETCH(QString, output);
        QFETCH(QString, package);
        QCOMPARE(home_package_from_resolve(output), package);
        QTEST(int(home_kind(package)), "kind");
    }

    void home_from_resolver_dump()
    {
        // Real phones know no "home" table: the fall-back finds nothing there.
        QCOMPARE(home_package_from_dump(fixture_text("android/dumpsys-package-r-home.txt")), QString());
        // A component line with its filter count is what the fall-back reads.
        QCOMPARE(home_package_from_dump(fixture_text("android/dumpsys-package-r-activity.excerpt.txt")),
                 QString("com.google.android.packageinstaller"));
        QCOMPARE(home_package_from_dump("        4a9e8d1 com.android.launcher3/.uioverrides.QuickstepLauncher (2 filters)\n"),
                 QString("com.android.launcher3"));
    }

    void super_admin_command_answers_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("level");
        QTest::newRow("settings put") << "settings-put-global.ok" << 0 << "Block safe mode: OK" << int(LogLevel::Success);
        QTest::newRow("dpm on Android 11: unknown, exit 0")
            << "dpm-add-user-restriction.android11" << 0 << "Block safe mode: Error: unknown command 'add-user-restriction'"
            << int(LogLevel::Warning);
        QTest::newRow("dpm on Android 14") << "dpm-add-user-restriction.android14" << 255
                                           << "Block safe mode: Unknown command: add-user-restriction" << int(LogLevel::Warning);
        QTest::newRow("other refusal: the whole output")
            << "appops-set.bad-mode" << 255 << "Block safe mode: Error: Mode permit is not valid" << int(LogLevel::Warning);
    }
    void super_admin_command_answers()
    {
        QFETCH(QString, fixture);
        QFETCH(int, exit_code);
        const LogLine line = judge_sa_command("Block safe mode", phone_answer("android/" + fixture, exit_code));
        QTEST(line.message, "message");
        QTEST(int(line.level), "level");
    }

    void reset_screens()
    {
        const QStringList screens = factory_reset_screens();
        QCOMPARE(screens, QStringList({"'com.android.settings/.Settings$FactoryResetActivity'",
                                       "com.android.settings/.ResetDashboardActivity", "com.android.settings/.MasterClear"}));
        QVERIFY(!reset_screen_opened(phone_answer("android/am-start.component-missing", 0)));
        QVERIFY(reset_screen_opened(phone_answer("android/am-start.component.ok", 0)));
        ProcessResult failed;
        failed.exit_code = 255;
        QVERIFY(!reset_screen_opened(failed));
    }
};

QTEST_MAIN(TestLockdownRules)
#include "test_lockdown_rules.moc"
