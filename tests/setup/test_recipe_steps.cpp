// Reading a phone's state for each recipe entry from the phone's own answers, and which entries a
// recipe has.
#include "setup/recipe_steps.h"
#include "support/fixture_text.h"

#include <QtTest>

namespace {
// A finished command's answer as the phone would give it; by default it exits with 0 and writes
// nothing to stderr.
ProcessResult out(const QString& stdout_text, int exit_code = 0, const QString& stderr_text = QString())
{
    ProcessResult r;
    r.exit_code = exit_code;
    r.stdout_text = stdout_text;
    r.stderr_text = stderr_text;
    return r;
}
// An answer with text on stderr only. The exit code has no default, because some Android versions
// report an error and still exit with 0.
ProcessResult err(const QString& stderr_text, int exit_code)
{
    return out(QString(), exit_code, stderr_text);
}

// Flattens the entries to "stage: name", so one list comparison checks the stage, the wording and
// the order together.
QStringList names(const QList<RecipeEntry>& entries)
{
    QStringList n;
    for (const RecipeEntry& e : entries)
        n << e.stage + QStringLiteral(": ") + e.name;
    return n;
}
} // namespace

// QTest columns and QFETCH carry their values in a QVariant, which needs these types declared to
// the meta-type system. The macro has to stand outside any namespace and before the first use of
// the types.
Q_DECLARE_METATYPE(Reading)
Q_DECLARE_METATYPE(AppWant)
Q_DECLARE_METATYPE(ProcessResult)

class TestRecipeSteps : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs what the recipe wants with what the listings say. The command is compared
    // only where the reading is Differs; the other rows leave it empty.
    void appsAreJudgedFromTheThreeListings_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<AppWant>("want");
        QTest::addColumn<Reading>("reading");
        QTest::addColumn<QString>("command");
        // youtube is disabled, com.example.gone removed for user 0, chrome plain.
        QTest::newRow("disabled wanted, is") << "com.google.android.youtube" << AppWant::Disabled << Reading::Matches << "";
        QTest::newRow("disabled wanted, enabled") << "com.android.chrome" << AppWant::Disabled << Reading::Differs
                                                  << "shell pm disable-user --user 0 com.android.chrome";
        // A package removed for user 0 cannot run, so it already meets a wish to have it disabled
        // and no command is needed.
        QTest::newRow("disabled wanted, removed") << "com.example.gone" << AppWant::Disabled << Reading::Matches << "";
        QTest::newRow("disabled wanted, absent") << "com.other.maker" << AppWant::Disabled << Reading::NotOnPhone << "";
        QTest::newRow("removed wanted, is") << "com.example.gone" << AppWant::Removed << Reading::Matches << "";
        // Disabled is not enough when removal is wanted: the package is still installed for user
        // 0. The -k option keeps its data.
        QTest::newRow("removed wanted, disabled only") << "com.google.android.youtube" << AppWant::Removed << Reading::Differs
                                                       << "shell pm uninstall -k --user 0 com.google.android.youtube";
        QTest::newRow("enabled wanted, is") << "com.android.chrome" << AppWant::Enabled << Reading::Matches << "";
        QTest::newRow("enabled wanted, disabled") << "com.google.android.youtube" << AppWant::Enabled << Reading::Differs
                                                  << "shell pm enable com.google.android.youtube";
        // A removed package is brought back with install-existing rather than pm enable: the phone
        // still has the package, but it is not installed for user 0.
        QTest::newRow("enabled wanted, removed") << "com.example.gone" << AppWant::Enabled << Reading::Differs
                                                 << "shell pm install-existing com.example.gone";
        // "package:com.android.chrome" must not count for a package whose id is a prefix of it.
        QTest::newRow("prefix is not the package") << "com.android.chr" << AppWant::Disabled << Reading::NotOnPhone << "";
    }
    void appsAreJudgedFromTheThreeListings()
    {
        QFETCH(QString, package);
        QFETCH(AppWant, want);
        QFETCH(Reading, reading);
        QFETCH(QString, command);
        // com.example.gone is added to the full listing only. Being known to the phone but missing
        // from the installed listing is what marks it as removed for user 0.
        const QString all = fixture_text(QStringLiteral("android/pm-list-packages.all.txt"))
            + QStringLiteral("package:com.example.gone\n");
        // The order matters: every package the phone knows, those installed for user 0, then the
        // disabled ones. With the first two swapped, com.example.gone would no longer count as
        // removed.
        const PhoneApps apps = phone_apps(out(all), out(fixture_text(QStringLiteral("android/pm-list-packages.all.txt"))),
                                          out(fixture_text(QStringLiteral("android/pm-list-packages.disabled.txt"))));
        QCOMPARE(app_reading(apps, package, want), reading);
        if (reading == Reading::Differs)
            QCOMPARE(app_command(apps, package, want).join(u' '), command);
    }

    // A listing that failed must not pass for a phone without the app: NotOnPhone would let the
    // entry be passed over, while Unreadable says that nothing is known.
    void listingsThatDidNotComeAreUnreadable_data()
    {
        QTest::addColumn<ProcessResult>("all");
        // Exit code 0 with no output at all. A phone always has packages, so an empty full listing
        // means that the answer got lost.
        QTest::newRow("stream cut short") << out(QString());
        QTest::newRow("unknown option") << out(fixture_text(QStringLiteral("android/pm-list-packages.unknown-option.txt")), 255);
        // The exit code is 0 and com.a is even listed, so only stderr shows that the listing broke
        // off. Without looking there, com.a would read as enabled, giving Differs.
        QTest::newRow("exception with exit 0")
            << out(QStringLiteral("package:com.a\n"), 0,
                   QStringLiteral("Exception occurred while executing 'list':\njava.lang.SecurityException: denied\n"));
    }
    void listingsThatDidNotComeAreUnreadable()
    {
        QFETCH(ProcessResult, all);
        const ProcessResult installed = out(QStringLiteral("package:com.a\n"));
        QCOMPARE(app_reading(phone_apps(all, installed, out(QString())), QStringLiteral("com.a"), AppWant::Disabled),
                 Reading::Unreadable);
    }

    // The kind column picks the reading function in the test below; the answer is what the phone
    // printed for that grant.
    void grantsAreReadFromThePhone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ProcessResult>("answer");
        QTest::addColumn<Reading>("reading");
        QTest::newRow("overlay allowed") << "overlay" << out("SYSTEM_ALERT_WINDOW: allow\n") << Reading::Matches;
        // The time of last use may follow the mode after a semicolon and must not hide the allow.
        QTest::newRow("overlay allowed, with time") << "overlay"
            << out("SYSTEM_ALERT_WINDOW: allow; time=+2m1s ago\n") << Reading::Matches;
        // No stored operation means the overlay was never granted, so the grant still has to be
        // sent.
        QTest::newRow("overlay never set") << "overlay" << out("No operations.\n") << Reading::Differs;
        QTest::newRow("overlay denied") << "overlay" << out("SYSTEM_ALERT_WINDOW: deny\n") << Reading::Differs;
        // An answer about another operation says nothing about the overlay, so it is neither
        // allowed nor denied.
        QTest::newRow("other op only") << "overlay" << out("SCHEDULE_EXACT_ALARM: allow\n") << Reading::Unreadable;
        // SCHEDULE_EXACT_ALARM came with Android 12. Older phones do not know the operation, and
        // there is nothing to grant. The missing launcher in the row below has the same exit code,
        // so the text must tell the two apart.
        QTest::newRow("alarm on Android 10-11") << "alarm"
            << err(fixture_text("android/appops-set.unknown-op.android10-11.stderr.txt"), 255) << Reading::NotNeeded;
        QTest::newRow("launcher missing") << "overlay"
            << err(fixture_text("android/appops-set.unknown-package.stderr.txt"), 255) << Reading::Unreadable;
        QTest::newRow("cut short") << "overlay" << out(QString()) << Reading::Unreadable;
        QTest::newRow("battery whitelisted") << "battery" << out("true\n") << Reading::Matches;
        QTest::newRow("battery not") << "battery" << out("false\n") << Reading::Differs;
        QTest::newRow("battery no prefix") << "battery"
            << out(fixture_text("android/dumpsys-deviceidle-whitelist.no-prefix.txt")) << Reading::Unreadable;
        const QString quickstep = fixture_text("android/cmd-package-resolve-activity.home.android13-14.txt");
        QTest::newRow("home is another app") << "home" << out(quickstep) << Reading::Differs;
        // The same answer with just the package swapped, so the result turns on the package name
        // and not on the layout of the text.
        QTest::newRow("home is the launcher") << "home"
            << out(QString(quickstep).replace("com.android.launcher3", "com.halvencor.brenvolauncher")) << Reading::Matches;
        // A phone without a home app did answer: the launcher is not home yet, so this is Differs
        // and not Unreadable.
        QTest::newRow("no home app") << "home"
            << out(fixture_text("android/cmd-package-resolve-activity.none.txt")) << Reading::Differs;
        // The setting is a list separated by colons. The launcher's service counts even when
        // another app's service stands before it.
        QTest::newRow("accessibility on") << "accessibility"
            << out("com.other/.Reader:com.halvencor.brenvolauncher/.KioskService\n") << Reading::Matches;
        // Accessibility that is off reads as ByHand, not Differs: it is left to the technician
        // instead of being sent as a command.
        QTest::newRow("accessibility off") << "accessibility" << out("null\n") << Reading::ByHand;
    }
    void grantsAreReadFromThePhone()
    {
        QFETCH(QString, kind);
        QFETCH(ProcessResult, answer);
        QFETCH(Reading, reading);
        // Starts as Unreadable, but every kind assigns it. A kind not named in the chain falls
        // through to the accessibility reading, so a new kind needs its own branch.
        Reading got = Reading::Unreadable;
        if (kind == "overlay")
            got = appop_reading(answer, "SYSTEM_ALERT_WINDOW");
        else if (kind == "alarm")
            got = appop_reading(answer, "SCHEDULE_EXACT_ALARM");
        else if (kind == "battery")
            got = idle_whitelist_reading(answer);
        else if (kind == "home")
            got = home_reading(answer, "com.halvencor.brenvolauncher");
        else
            got = accessibility_reading(answer, "com.halvencor.brenvolauncher");
        QCOMPARE(got, reading);
    }

    void settingsAreReadAsSwitches_data()
    {
        QTest::addColumn<ProcessResult>("answer");
        QTest::addColumn<bool>("wantOn");
        QTest::addColumn<Reading>("reading");
        QTest::newRow("on, wanted on") << out("1\n") << true << Reading::Matches;
        // The settings command prints null for a key that was never set. That counts as off: it
        // differs when on is wanted and matches when off is wanted.
        QTest::newRow("never set, wanted on") << out("null\n") << true << Reading::Differs;
        QTest::newRow("never set, wanted off") << out("null\n") << false << Reading::Matches;
        QTest::newRow("on, wanted off") << out("1\n") << false << Reading::Differs;
        // Empty output is not the same as null. It means no answer came, and taking it for off
        // would claim a state nobody read.
        QTest::newRow("cut short") << out(QString()) << true << Reading::Unreadable;
        QTest::newRow("refused") << err("Invalid namespace x\n", 255) << true << Reading::Unreadable;
    }
    void settingsAreReadAsSwitches()
    {
        QFETCH(ProcessResult, answer);
        QFETCH(bool, wantOn);
        QFETCH(Reading, reading);
        // The "1" is the value that counts as on; wantOn says which side the recipe asks for.
        QCOMPARE(setting_reading(answer, QStringLiteral("1"), wantOn), reading);
    }

    void restrictionsAreThoseOfUserZero()
    {
        const auto set = user_restrictions(fixture_text("android/dumpsys-user.restrictions.android14.handwritten.txt"));
        QVERIFY(set);
        // The guest's no_add_user is not the owner's.
        QCOMPARE(*set, (QSet<QString>{"no_factory_reset", "no_install_apps"}));
        // A dump without restrictions gives an empty set, while text that is no user dump gives no
        // set at all. Callers need the difference: the first means nothing is blocked, the second
        // that nothing is known.
        const auto none = user_restrictions(fixture_text("android/dumpsys-user.none.android10.handwritten.txt"));
        QVERIFY(none);
        QVERIFY(none->isEmpty());
        QVERIFY(!user_restrictions(QStringLiteral("Can't find service: user\n")));
        // The guest has no_add_user in this dump but user 0 does not, so the restriction still has
        // to be set when it is wanted.
        QCOMPARE(restriction_reading(out(fixture_text("android/dumpsys-user.restrictions.android14.handwritten.txt")),
                                     "no_add_user", true),
                 Reading::Differs);
    }

    // Neither the exit code nor the stream decides. The missing verb shows on stderr with exit 0
    // on one Android version and on stdout with 255 on another, while a SecurityException also
    // exits with 255 and is a different refusal.
    void dpmWithoutTheVerbIsKnown_data()
    {
        QTest::addColumn<ProcessResult>("answer");
        QTest::addColumn<bool>("unknown");
        QTest::newRow("Android 10-11, exit 0") << err(fixture_text("android/dpm-add-user-restriction.android11.stderr.txt"), 0) << true;
        QTest::newRow("Android 12-14") << out(fixture_text("android/dpm-add-user-restriction.android14.txt"), 255) << true;
        QTest::newRow("taken") << out(QString()) << false;
        QTest::newRow("other refusal") << err("java.lang.SecurityException: no owner\n", 255) << false;
    }
    void dpmWithoutTheVerbIsKnown()
    {
        QFETCH(ProcessResult, answer);
        QFETCH(bool, unknown);
        QCOMPARE(dpm_verb_unknown(answer), unknown);
    }

    // The list sets the order of the run: Apps, Permissions, Lock-down, and within Apps first
    // disable, then uninstall, then enable.
    void entriesFollowTheFixedOrderAndTheMode()
    {
        Recipe r;
        r.disable = {"com.a"};
        r.uninstall = {"com.b"};
        r.enable = {"com.c"};
        r.grants.overlay = r.grants.autostart = true;
        r.lockdown.settings_app_disabled = true;
        r.lockdown.safe_mode_blocked = true;
        r.lockdown.no_factory_reset = true;
        const QStringList super_admin = names(recipe_entries(r));
        QCOMPARE(super_admin,
                 (QStringList{"Apps: Disable com.a", "Apps: Uninstall com.b", "Apps: Enable com.c",
                              "Permissions: Grant Overlay", "Permissions: Auto Start",
                              "Lock-down: Disable Settings app", "Lock-down: Block safe mode",
                              "Lock-down: Block factory reset"}));
        // Normal mode keeps the first six entries, Disable Settings app among them. The last two,
        // safe mode and factory reset, belong to Super Admin only and drop out even though the
        // recipe still has them set.
        r.mode = QStringLiteral("normal");
        QCOMPARE(names(recipe_entries(r)), super_admin.mid(0, 6));
    }

    void unsupportedEntriesAreNotSentOnAndroid10To14()
    {
        Recipe r;
        r.lockdown.no_add_user = true;
        // Set after no_add_user but listed before it: the entries follow their fixed order, not
        // the order in which the recipe was filled.
        r.lockdown.status_bar_hidden = true;
        const QList<RecipeEntry> e = recipe_entries(r);
        QCOMPARE(e.size(), 2);
        const RecipeEntry& bar = e[0];
        const RecipeEntry& user = e[1];
        // The two limits run in opposite directions. The status bar entry works at SDK 29 and is
        // unsupported at 30, while the add-user entry is unsupported at 29 and 34 and becomes
        // available at 35.
        QVERIFY(!bar.unsupported(29));
        QVERIFY(bar.unsupported(30));
        QVERIFY(user.unsupported(29) && user.unsupported(34));
        QVERIFY(!user.unsupported(35));
        // The text names the Android release the technician knows, 14, and not the SDK number.
        QCOMPARE(entry_end_text(EntryEnd::NotSupported, "14"), QStringLiteral("not supported from the computer on Android 14"));
    }
};

QTEST_GUILESS_MAIN(TestRecipeSteps)
#include "test_recipe_steps.moc"
