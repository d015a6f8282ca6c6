// Applying a recipe to the simulated phone: check, change only what differs, check again.
#include "bridge/phone.h"
#include "bridge/process_runner.h"
#include "setup/recipe_apply.h"
#include "support/phone_sim.h"
#include "sim_phone_call.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The same serial goes into sim_call, the fault patterns and the call log, so that all three speak
// of one phone.
const QString SERIAL = QStringLiteral("28141FDH2000AB");
const QString LAUNCHER = QStringLiteral("com.halvencor.brenvolauncher");

// Commands that change a phone, as the recipe sends them.
bool changes_phone(const QString& call)
{
    // Anchored at the start and limited to writing verbs: "shell appops set" matches while "shell
    // appops get" does not, and the deviceidle whitelist counts when followed by a plus sign. A
    // new writing command in the recipe code must be added here, or the tests that expect no
    // change would miss it.
    static const QRegularExpression changing(QStringLiteral(
        "^(reboot|shell (pm (disable-user|enable|uninstall|install-existing)|appops set|settings put|"
        "dpm |cmd package set-home-activity|dumpsys deviceidle whitelist \\+))"));
    return changing.match(call).hasMatch();
}

Recipe kiosk_recipe()
{
    Recipe r;
    r.name = QStringLiteral("Kiosk");
    // The last package is not on the simulated phone, which produces the "not on this phone"
    // remark in the Apps stage.
    r.disable = {"com.android.chrome", "com.google.android.youtube", "com.other.maker.music"};
    r.uninstall = {"com.example.app"};
    r.enable = {"com.google.android.apps.wellbeing"};
    // All six grants are true, so their order in the braces does not matter here.
    r.grants = {true, true, true, true, true, true};
    r.lockdown.settings_app_disabled = true;
    r.lockdown.stock_launchers_disabled = true;
    r.lockdown.safe_mode_blocked = true;
    // Has no dpm verb on Android 14, so it exercises the "not supported" remark without failing
    // the stage.
    r.lockdown.no_factory_reset = true;
    r.reboot = true;
    return r;
}

// The folder is declared before the phone because members are built in that order and the phone
// takes the folder's path. Destruction runs in reverse, so the folder outlives the phone.
struct Rig {
    QTemporaryDir dir;
    PhoneSim phone{dir.path()};
    // Puts the launcher on the phone before activating it, and returns false if the phone cannot
    // be made. Each test checks the result before going on.
    bool ready()
    {
        if (!phone.makePhone(QStringLiteral("demo")))
            return false;
        phone.setServerRunning(true);
        phone.addPackage(LAUNCHER, QStringLiteral("Brenvo"), QStringLiteral("4.2.1-deviceowner"));
        // Stored with the full class name, while the home activity is later read back in the short
        // form with a slash.
        phone.setPackageValue(LAUNCHER, QStringLiteral("home_activity"), LAUNCHER + QStringLiteral(".MainActivity"));
        phone.activate();
        return true;
    }
};

// Flattens each stage to "name = result", so one comparison covers the number of stages, their
// order and their texts.
QStringList stage_texts(const RecipeOutcome& o)
{
    QStringList t;
    for (const StageReport& s : o.stages)
        t << s.stage + QStringLiteral(" = ") + s.result;
    return t;
}
} // namespace

// Runs apply_recipe against a fresh simulated phone in each test, then checks both the reported
// outcome and the phone's own state or call log. The stages are indexed in a fixed order: 0 Apps,
// 1 Permissions, 2 Lock-down, 3 Reboot.
class TestRecipeApply : public QObject {
    Q_OBJECT
private slots:
    void applyingTwiceChangesNothingTheSecondTime()
    {
        Rig rig;
        QVERIFY(rig.ready());
        QStringList ended;
        RecipeProgress progress;
        // Captures the list by reference, so the list has to outlive the apply call.
        progress.entry_ended = [&](const EntryReport& e) { ended << e.entry; };
        const RecipeOutcome first = apply_recipe(kiosk_recipe(), {34, "14"}, sim_call(SERIAL), progress);
        QCOMPARE(first.text, QStringLiteral("Done"));
        // A stage can be Done and still carry remarks: entries that are absent, manual or
        // unsupported are named after the semicolon and do not fail the phone.
        QCOMPARE(stage_texts(first),
                 (QStringList{"Apps = Done; not on this phone: Disable com.other.maker.music",
                              "Permissions = Done; by hand: Accessibility Service, Auto Start",
                              "Lock-down = Done; not supported from the computer on Android 14: Block factory reset",
                              "Reboot = Rebooted"}));
        QVERIFY(ended.contains("Grant Overlay"));
        PhoneSim& p = rig.phone;
        QVERIFY(!p.isPackageEnabled("com.android.chrome"));
        // Uninstalled but still known to the phone, which is a different state from a package it
        // never had.
        QVERIFY(p.packageExists("com.example.app") && !p.isPackageInstalled("com.example.app"));
        QVERIFY(p.isPackageEnabled("com.google.android.apps.wellbeing"));
        QVERIFY(!p.isPackageEnabled("com.android.settings"));
        QVERIFY(!p.isPackageEnabled("com.android.launcher3"));
        QCOMPARE(p.appOp(LAUNCHER, "SYSTEM_ALERT_WINDOW"), QStringLiteral("allow"));
        QCOMPARE(p.appOp(LAUNCHER, "SCHEDULE_EXACT_ALARM"), QStringLiteral("allow"));
        QVERIFY(p.isDeviceIdleWhitelisted(LAUNCHER));
        QCOMPARE(p.homeActivity(), LAUNCHER + "/.MainActivity");
        QCOMPARE(p.setting("global", "safe_boot_disallowed"), QStringLiteral("1"));
        QCOMPARE(p.rebootCount(), 1);
        // Android 14 has no dpm verb for it: nothing was sent.
        for (const QString& c : p.phoneCalls(SERIAL))
            QVERIFY2(!c.contains("dpm"), qPrintable(c));

        // Empties the log so that what is read below comes from the second run alone.
        p.clearCalls();
        const RecipeOutcome second = apply_recipe(kiosk_recipe(), {34, "14"}, sim_call(SERIAL));
        QCOMPARE(second.text, QStringLiteral("Done"));
        QCOMPARE(stage_texts(second),
                 (QStringList{"Apps = Already matched; not on this phone: Disable com.other.maker.music",
                              "Permissions = Already matched; by hand: Accessibility Service, Auto Start",
                              "Lock-down = Already matched; not supported from the computer on Android 14: Block factory reset",
                              "Reboot = Not needed"}));
        const QStringList calls = p.phoneCalls(SERIAL);
        // Without this check an empty log would pass the loop below, although the second run must
        // at least have read the phone.
        QVERIFY(!calls.isEmpty());
        for (const QString& c : calls)
            QVERIFY2(!changes_phone(c), qPrintable(c));
        // Still the single reboot of the first run.
        QCOMPARE(p.rebootCount(), 1);
    }

    // A restriction that is already set matches even though Android 14 offers no way to set it
    // from the computer. The wanted false for no_add_user matches as well, because that
    // restriction is not in effect.
    void aRestrictionAlreadyInEffectMatches()
    {
        Rig rig;
        QVERIFY(rig.ready());
        rig.phone.setUserRestrictions({"no_factory_reset"});
        Recipe r;
        r.lockdown.no_factory_reset = true;
        r.lockdown.no_add_user = false;
        const RecipeOutcome o = apply_recipe(r, {34, "14"}, sim_call(SERIAL));
        // Exact equality also rules out a "not supported" remark at the end.
        QCOMPARE(o.stages[2].result, QStringLiteral("Already matched"));
    }

    void aRefusedGrantFailsThePhoneWithItsLine()
    {
        Rig rig;
        QVERIFY(rig.ready());
        // The fault gives a command pattern, an exit code and the output to answer with; the star
        // stands for the package name.
        rig.phone.addFault(QStringLiteral("-s %1 shell appops set * SYSTEM_ALERT_WINDOW allow").arg(SERIAL), 255,
                           "Error: java.lang.SecurityException: uid 2000 does not have android.permission.MANAGE_APP_OPS_MODES.\n");
        const RecipeOutcome o = apply_recipe(kiosk_recipe(), {34, "14"}, sim_call(SERIAL));
        QCOMPARE(o.end, RecipeEnd::Failed);
        QVERIFY2(o.text.startsWith("Failed: Grant Overlay: "), qPrintable(o.text));
        QVERIFY2(o.text.contains("MANAGE_APP_OPS_MODES"), qPrintable(o.text));
        // The failing stage and the whole outcome carry the same line.
        QCOMPARE(o.stages[1].result, o.text);
        QCOMPARE(o.stages[2].result, QStringLiteral("Not run"));
        QCOMPARE(o.stages[3].result, QStringLiteral("Not run"));
        // The failure stopped this phone before its lock-down.
        QVERIFY(rig.phone.isPackageEnabled("com.android.settings"));
        QCOMPARE(rig.phone.rebootCount(), 0);
    }

    void aSettingThePhoneDoesNotKeepFails()
    {
        Rig rig;
        QVERIFY(rig.ready());
        // `settings put` answers nothing and exits 0; only the second read shows it did not take.
        rig.phone.addFault(QStringLiteral("-s %1 shell settings put global safe_boot_disallowed 1").arg(SERIAL), 0, QString());
        Recipe r;
        r.lockdown.safe_mode_blocked = true;
        const RecipeOutcome o = apply_recipe(r, {34, "14"}, sim_call(SERIAL));
        // The settings command prints null for a key that has no value, so the failure quotes what
        // the second read returned.
        QCOMPARE(o.text, QStringLiteral("Failed: Block safe mode: the phone still reads \"null\""));
    }

    void aPhoneThatLeavesEndsDisconnected()
    {
        Rig rig;
        QVERIFY(rig.ready());
        // Also a non-zero exit, but the output says the device is gone, so the end is Disconnected
        // and not Failed. The fault sits on the first kind of read in Permissions, which lets Apps
        // finish.
        rig.phone.addFault(QStringLiteral("-s %1 shell appops get *").arg(SERIAL), 1,
                           QStringLiteral("adb: device '%1' not found\n").arg(SERIAL));
        const RecipeOutcome o = apply_recipe(kiosk_recipe(), {34, "14"}, sim_call(SERIAL));
        QCOMPARE(o.end, RecipeEnd::Disconnected);
        QCOMPARE(o.text, QStringLiteral("Disconnected at Permissions"));
        // Compares the first four letters because the remark about the missing package follows
        // them.
        QCOMPARE(o.stages[0].result.left(4), QStringLiteral("Done"));
        QCOMPARE(o.stages[1].result, QStringLiteral("Disconnected"));
        QCOMPARE(o.stages[2].result, QStringLiteral("Not run"));
    }

    // Stopped while it works (the rack's "Stop them"): nothing more goes to the phone once the
    // stop is asked, and the phone ends at the stage it had reached.
    void aStopSendsNoFurtherCommand()
    {
        Rig rig;
        QVERIFY(rig.ready());
        bool stop = false;
        // Stays at -1 if the stage callback never runs, which the check for a count above zero
        // would catch.
        qsizetype calls_at_stop = -1;
        RecipeProgress progress;
        // Called before the stage sends its first command, so the count taken here is the number
        // of calls made by Apps.
        progress.stage_started = [&](const QString& stage) {
            if (stage == QLatin1String("Permissions")) {
                stop = true;
                calls_at_stop = rig.phone.phoneCalls(SERIAL).size();
            }
        };
        // Polled by the running recipe; both callbacks share the flag by reference.
        progress.stop_requested = [&] { return stop; };
        const RecipeOutcome o = apply_recipe(kiosk_recipe(), {34, "14"}, sim_call(SERIAL), progress);
        QCOMPARE(o.end, RecipeEnd::Stopped);
        QCOMPARE(o.text, QStringLiteral("Stopped at Permissions"));
        QCOMPARE(o.stages[0].result.left(4), QStringLiteral("Done"));
        QCOMPARE(o.stages[1].result, QStringLiteral("Stopped"));
        QCOMPARE(o.stages[2].result, QStringLiteral("Not run"));
        QVERIFY(calls_at_stop > 0);
        // Equal counts mean that not even a read was sent after the stop.
        QCOMPARE(rig.phone.phoneCalls(SERIAL).size(), calls_at_stop);
    }

    void olderAndroidsEndTheirOwnWay()
    {
        Rig rig;
        QVERIFY(rig.ready());
        // The simulated phone and the version handed to apply_recipe must agree, here API level 30
        // for Android 11.
        rig.phone.setAndroidVersion(30);
        Recipe r;
        r.mode = QStringLiteral("superadmin");
        r.grants.alarm = true;
        r.lockdown.status_bar_hidden = true;
        const RecipeOutcome o = apply_recipe(r, {30, "11"}, sim_call(SERIAL));
        // The exact alarm grant is not required before Android 12, so it is reported as not needed
        // and the stage still matches.
        QCOMPARE(o.stages[1].result, QStringLiteral("Already matched; not needed on Android 11: Grant Alarm"));
        QCOMPARE(o.stages[2].result,
                 QStringLiteral("Already matched; not supported from the computer on Android 11: Hide status bar"));
        for (const QString& c : rig.phone.phoneCalls(SERIAL))
            QVERIFY2(!changes_phone(c), qPrintable(c));
    }

    void anAndroidOfUnknownReleaseIsAskedAndItsAnswerDecides()
    {
        Rig rig;
        QVERIFY(rig.ready());
        Recipe r;
        r.lockdown.no_add_user = true;
        // Empty braces pass no known release. The command is then tried and the phone's refusal
        // becomes the remark, whereas on a known Android 14 no dpm command is sent.
        const RecipeOutcome o = apply_recipe(r, {}, sim_call(SERIAL));
        QCOMPARE(o.stages[2].result,
                 QStringLiteral("Already matched; not supported from the computer on this Android: Block add user"));
        // Proves that the phone was asked; the result text alone could also come from a decision
        // made without it.
        QVERIFY(rig.phone.phoneCalls(SERIAL).contains("shell dpm add-user-restriction no_add_user"));
    }
};

QTEST_GUILESS_MAIN(TestRecipeApply)
#include "test_recipe_apply.moc"
