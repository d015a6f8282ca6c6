// Home-app detection, the Super Admin command answers and the reset screens, on real outputs.
#include "operations/lockdown_rules.h"
#include "support/fixture_text.h"
#include "support/phone_answer.h"

#include <QTest>

// Compares what the lock-down rules return for a given phone output with the expected package,
// kind, message or yes/no answer. The detection tests pass plain text to the parsers, while the
// command and reset tests pair a fixture with an exit code through phone_answer. For the
// table-driven tests Qt runs the slot ending in _data first, then the slot of the same name once
// per row. The slots share no state, so each can run alone.
class TestLockdownRules : public QObject {
    Q_OBJECT
private slots:
    void home_from_resolve_activity_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("package");
        // HomeKind travels as an int, so the enum itself needs no registration as a Qt test type.
        QTest::addColumn<int>("kind");
        // The full dump names the class first ("name=" without "/"), then "packageName=".
        QTest::newRow("stock launcher") << fixture_text("android/cmd-package-resolve-activity.home.android13-14.txt")
                                        << "com.android.launcher3" << int(HomeKind::Other);
        // The class name has dots but no slash, so the package has to come from the packageName=
        // line below it.
        QTest::newRow("Brenvo") << "ActivityInfo:\n  name=com.halvencor.brenvolauncher.MainActivity\n"
                                   "  packageName=com.halvencor.brenvolauncher\n"
                                << "com.halvencor.brenvolauncher" << int(HomeKind::Brenvo);
        // The priority line ahead of ActivityInfo names no package and must be skipped. The kind
        // is judged from the package alone: "android" means the chooser, whatever the class is
        // called.
        QTest::newRow("chooser") << "priority=0 preferredOrder=0 match=0x0 specificIndex=-1 isDefault=false\nActivityInfo:\n"
                                    "  name=com.android.internal.app.ResolverActivity\n  packageName=android\n"
                                 << "android" << int(HomeKind::Chooser);
        // No match gives an empty package, and the empty package in turn maps to
        // HomeKind::Nothing.
        QTest::newRow("nothing") << fixture_text("android/cmd-package-resolve-activity.none.txt") << "" << int(HomeKind::Nothing);
        // The value stops at the first blank, so "enabled=true" does not become part of the
        // package.
        QTest::newRow("packageName= ends at a blank") << "  packageName=com.example.home enabled=true\n"
                                                      << "com.example.home" << int(HomeKind::Other);
        // The package is the part before the slash: "com.example.home/.HomeActivity" gives
        // "com.example.home".
        QTest::newRow("name= with a slash") << "name=com.example.home/.HomeActivity\n" << "com.example.home"
                                            << int(HomeKind::Other);
        // Both lines would match. The "x " in front also shows that name= need not open the line.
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

    // Every home app disabled: HOME resolves to Settings' stand-in, which is no launcher.
    void fallback_home_is_no_launcher()
    {
        QVERIFY(resolves_to_fallback_home(fixture_text("android/cmd-package-resolve-activity.home-launcher-disabled.brief.txt")));
        // The full dump has class and package on separate lines and must be recognised just like
        // the brief form above.
        QVERIFY(resolves_to_fallback_home("ActivityInfo:\n  name=com.android.settings.FallbackHome\n  packageName=com.android.settings\n"));
        // A working launcher must give false in both the full and the brief form, or it would be
        // taken for no home app at all.
        QVERIFY(!resolves_to_fallback_home(fixture_text("android/cmd-package-resolve-activity.home.android13-14.txt")));
        QVERIFY(!resolves_to_fallback_home(fixture_text("android/cmd-package-resolve-activity.home.brief.txt")));
    }

    void home_from_resolver_dump()
    {
        // Real phones know no "home" table: the fall-back finds nothing there.
        QCOMPARE(home_package_from_dump(fixture_text("android/dumpsys-package-r-home.txt")), QString());
        // A component line with its filter count is what the fall-back reads.
        QCOMPARE(home_package_from_dump(fixture_text("android/dumpsys-package-r-activity.excerpt.txt")),
                 QString("com.google.android.packageinstaller"));
        // The leading hash, the activity after the slash and the filter count all fall away,
        // leaving the package.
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
        // Exit status 0 does not prove success: the output text has to be judged as well, or this
        // refusal would be logged as OK.
        QTest::newRow("dpm on Android 11: unknown, exit 0")
            << "dpm-add-user-restriction.android11" << 0 << "Block safe mode: not supported on Android 11"
            << int(LogLevel::Warning);
        QTest::newRow("dpm on Android 14") << "dpm-add-user-restriction.android14" << 255
                                           << "Block safe mode: not supported on Android 14" << int(LogLevel::Warning);
        QTest::newRow("other refusal: its line")
            << "appops-set.bad-mode" << 255 << "Block safe mode: Error: Mode permit is not valid" << int(LogLevel::Warning);
        // The fixture of a successful run is paired with exit code 1. It holds no refusal to
        // quote, so the message falls back to the status.
        QTest::newRow("silent refusal: the exit status") << "settings-put-global.ok" << 1 << "Block safe mode: exit status 1"
                                                         << int(LogLevel::Warning);
    }
    void super_admin_command_answers()
    {
        QFETCH(QString, fixture);
        QFETCH(int, exit_code);
        // The release comes from the end of the fixture name. Every other fixture counts as
        // Android 14, which shows only in messages that name the release.
        const QString release = fixture.endsWith("android11") ? "11" : "14";
        const LogLine line = judge_sa_command("Block safe mode", phone_answer("android/" + fixture, exit_code), release);
        QTEST(line.message, "message");
        QTEST(int(line.level), "level");
    }

    void status_bar_needs_android_10_or_older()
    {
        const QList<SaCommand>& all = sa_commands();
        for (const SaCommand& c : all) {
            const bool status_bar = c.label.contains("Status Bar");
            // Runs over the real command table, so a new entry is checked too: it must need policy
            // control exactly when its label contains "Status Bar", in that spelling.
            QCOMPARE(needs_policy_control(c.args), status_bar);
            QVERIFY(sa_command_supported(c.args, 29));
            QVERIFY(sa_command_supported(c.args, 0)); // version not read: sent and judged
            // API level 29 is Android 10 and 30 is Android 11, so the limit lies between these
            // two. Commands without policy control stay supported on both sides.
            QCOMPARE(sa_command_supported(c.args, 30), !status_bar);
            QCOMPARE(sa_command_supported(c.args, 34), !status_bar);
        }
        // An empty release must still give a readable sentence, with "this Android" in place of a
        // number.
        QCOMPARE(sa_unsupported_line("Disable status bar", ""), QString("Disable status bar: not supported on this Android through the bridge"));
    }

    void reset_screens()
    {
        const QStringList screens = factory_reset_screens();
        // The comparison covers the order as well. The first entry needs its single quotes because
        // the phone's shell would otherwise expand $FactoryResetActivity as a variable and cut the
        // name short.
        QCOMPARE(screens, QStringList({"'com.android.settings/.Settings$FactoryResetActivity'",
                                       "com.android.settings/.ResetDashboardActivity", "com.android.settings/.MasterClear"}));
        // The exit code is 0 here and in the next check, so only the text tells a missing screen
        // from an opened one.
        QVERIFY(!reset_screen_opened(phone_answer("android/am-start.component-missing", 0)));
        QVERIFY(reset_screen_opened(phone_answer("android/am-start.component.ok", 0)));
        ProcessResult failed;
        // Only the exit code is set: a failed call without any error text must not count as an
        // opened screen.
        failed.exit_code = 255;
        QVERIFY(!reset_screen_opened(failed));
    }
};

// The moc include has to follow, because a class with Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(TestLockdownRules)
#include "test_lockdown_rules.moc"
