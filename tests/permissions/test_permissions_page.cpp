// The Permissions page against the simulated phone: what is sent, what is logged, which box ends it.
#include "permissions/permissions_page.h"
#include "setup/wizard_fixture.h"
#include "support/fixture_text.h"

#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

namespace {
// Presses the Permissions page's actions on a running app with a simulated phone and checks
// commands, log lines and message boxes. Each test seeds the phone, queues the answers to any
// question, calls one action and waits, because the work finishes later than the call returns.
// Where something must not have happened, the rig is drained first, so that a late command or line
// would still be seen. Most tests start from LauncherPhone; the one about a missing launcher uses
// the plain rig.
const QString kPkg = "com.halvencor.brenvolauncher";

// A phone with the launcher installed (a home app of its own).
struct LauncherPhone : ProvisioningRig {
    // Clears the recorded calls last, so a test sees only what its own action sent; the tests that
    // compare the whole list rely on this.
    LauncherPhone()
    {
        phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        phone.setPackageValue(kPkg, "home_activity", kPkg + ".MainActivity");
        phone.clearCalls();
    }
    // Gives the level of the first line with exactly this text. A missing line yields Command, a
    // level no test here expects, so the comparison fails instead of passing by chance.
    LogLevel level_of(const QString& message) const
    {
        for (const auto& [msg, lvl] : t.app->log_snapshot())
            if (msg == message)
                return lvl;
        return LogLevel::Command;
    }
    // Keeps the order of sending, which the auto-start search is checked by.
    QStringList am_starts() const { return calls().filter(QRegularExpression("^shell am start ")); }
};
} // namespace

class TestPermissionsPage : public QObject {
    Q_OBJECT
private slots:
    // A presence check the phone did not answer is no "not installed": the box says what failed.
    void unanswered_presence_check_is_not_a_missing_app()
    {
        LauncherPhone rig;
        // The final 1 limits the fault to one hit, so the second grant below finds the check
        // working again.
        rig.phone.addFault("shell pm list packages " + kPkg, 1, "adb: error: closed\n", 0, 1);
        rig.t.app->permissions->grant_special_permission("SYSTEM_ALERT_WINDOW");
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->texts("error").isEmpty(); }));
        QCOMPARE(rig.t.dialogs->texts("error"), QStringList({"Could not check whether Brenvo is installed:\nadb: error: closed"}));
        // Draining comes before the look at the calls: an appops command sent after the error box
        // would otherwise be missed.
        QVERIFY(rig.t.drain());
        QVERIFY(rig.calls().filter("appops").isEmpty());
        // A failed check must leave nothing behind: the same action now goes through.
        rig.t.app->permissions->grant_special_permission("SYSTEM_ALERT_WINDOW");
        QVERIFY(rig.t.wait_for_log("Granted: SYSTEM_ALERT_WINDOW"));
    }

    // A phone that does not answer the presence check holds no window: the page's buttons wait
    // disabled while events keep flowing, and the grant goes on once the answer is in.
    void presence_check_on_a_hung_phone_leaves_the_window_alive()
    {
        LauncherPhone rig;
        // The answer is held back for 5 seconds, once, and then passed through as the phone's real
        // one, so the check is slow but does not fail.
        rig.phone.addFault(PhoneSim::Fault{"shell pm list packages " + kPkg, 0, "", 5.0, 1, "", true});
        // Only the buttons enabled beforehand are watched; one that was disabled from the start
        // would prove nothing now, nor when the buttons come back.
        QList<QPushButton*> enabled;
        for (QPushButton* b : rig.t.app->page_frame("Permissions")->findChildren<QPushButton*>())
            if (b->isEnabled())
                enabled << b;
        // Without this an empty list would let both loops below pass unseen.
        QVERIFY(!enabled.isEmpty());
        rig.t.app->permissions->grant_special_permission("SYSTEM_ALERT_WINDOW");
        // Checked straight after the call, before any event is handled, so the buttons must be
        // disabled by the action itself.
        for (QPushButton* b : enabled)
            QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        bool ticked = false;
        // A zero timer fires only when the event loop turns, so a tick shows that the window is
        // not blocked.
        QTimer::singleShot(0, [&] { ticked = true; });
        QVERIFY(TestApp::wait_for([&] { return ticked; }));
        // The grant has not begun yet, which shows that the tick came while the check was still
        // waiting.
        QVERIFY(!rig.t.log_messages().contains("Granting SYSTEM_ALERT_WINDOW..."));
        QVERIFY(rig.t.wait_for_log("Granted: SYSTEM_ALERT_WINDOW", 60000));
        for (QPushButton* b : enabled)
            QVERIFY(b->isEnabled());
    }

    void page_shows_its_buttons_and_notes()
    {
        LauncherPhone rig;
        QWidget* page = rig.t.app->page_frame("Permissions");
        QVERIFY(page);
        QStringList labels;
        for (QPushButton* b : page->findChildren<QPushButton*>())
            labels << b->text();
        // Compares the whole list, so an added, missing, renamed or reordered button fails the
        // test.
        QCOMPARE(labels, QStringList({"Set as Default Home", "Grant Overlay Permission", "Disable Battery Optimization",
                                      "Grant Alarm Permission", "\u2713  Grant All Permissions",
                                      "Open Accessibility Settings", "Open Auto Start Settings"}));
        auto* notes = page->findChild<QLabel*>("permissions_notes");
        QVERIFY(notes);
        QVERIFY(notes->text().startsWith("Some permissions require manual enabling:\n\n\u2022 Accessibility Service\n   Must"));
    }

    void nothing_is_sent_without_the_launcher()
    {
        // The plain rig, without the launcher package.
        ProvisioningRig rig;
        rig.phone.clearCalls();
        rig.t.app->permissions->grant_special_permission("SYSTEM_ALERT_WINDOW");
        rig.t.app->permissions->open_autostart_settings();
        rig.t.app->permissions->grant_all_permissions();
        // One error box for each of the three actions.
        QVERIFY(TestApp::wait_for([&] { return rig.t.dialogs->texts("error").size() == 3; }));
        QVERIFY(rig.t.drain());
        // Granting everything looks for the launcher before it asks for consent, so no question
        // may appear.
        QVERIFY(rig.t.dialogs->texts("question").isEmpty());
        for (const QString& call : rig.calls())
            QCOMPARE(call, QString("shell pm list packages " + kPkg));
    }

    void grant_all_on_a_phone_that_accepts_everything()
    {
        LauncherPhone rig;
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->permissions->grant_all_permissions();
        QVERIFY(rig.t.wait_for_log("All permissions granted!"));
        // The box is waited for separately, as the log line alone does not show that it is up.
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->texts("info").isEmpty(); }));
        const QStringList log = rig.t.log_messages();
        const QStringList lines = {"Granting all permissions...", "Set as home launcher", "Granted: Overlay",
                                   "Battery optimization disabled", "Granted: Alarm", "Enable Accessibility on device",
                                   "All permissions granted!"};
        // Starting at -1 makes the first search begin at index 0. Each later one begins just after
        // the previous match: with a line found at 4 the next is sought from 5. Other lines may
        // stand between, but the order is fixed.
        int at = -1;
        for (const QString& line : lines) {
            const int next = log.indexOf(line, at + 1);
            // indexOf gives -1 for a missing line, which is never greater than `at`, so absence
            // and wrong order fail alike.
            QVERIFY2(next > at, qPrintable(line));
            at = next;
        }
        QCOMPARE(rig.level_of("Granted: Overlay"), LogLevel::Success);
        QCOMPARE(rig.level_of("Enable Accessibility on device"), LogLevel::Warning);
        QCOMPARE(rig.t.dialogs->shown().last().title, QString("Done"));
        QCOMPARE(rig.t.dialogs->texts("info").last(),
                 QString("Permissions granted!\n\nManually enable:\n\u2022 Accessibility Service\n\u2022 Auto Start (if available)"));
        // From here the phone's own state is read, so a log that merely claims success is not
        // enough.
        QCOMPARE(rig.phone.appOp(kPkg, "SYSTEM_ALERT_WINDOW"), QString("allow"));
        QVERIFY(rig.phone.isDeviceIdleWhitelisted(kPkg));
        QCOMPARE(rig.phone.homeActivity().section('/', 0, 0), kPkg);
    }

    void grant_all_by_android_version_data()
    {
        QTest::addColumn<int>("sdk");
        QTest::addColumn<QString>("alarm_line");
        QTest::addColumn<LogLevel>("level");
        // Android 11 is SDK 30. The missing op is reported as plain information, neither as a
        // grant nor as a failure.
        QTest::newRow("Android 11: no exact-alarm op") << 30 << "Alarm: not needed on this Android" << LogLevel::Info;
        QTest::newRow("Android 14") << 34 << "Granted: Alarm" << LogLevel::Success;
    }
    void grant_all_by_android_version()
    {
        QFETCH(int, sdk);
        QFETCH(QString, alarm_line);
        LauncherPhone rig;
        rig.phone.setAndroidVersion(sdk);
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->permissions->grant_all_permissions();
        QVERIFY(rig.t.wait_for_log("All permissions granted!"));
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->texts("info").isEmpty(); }));
        QTEST(rig.level_of(alarm_line), "level");
        QVERIFY(rig.t.log_messages().filter("Not granted").isEmpty());
        QVERIFY(rig.t.dialogs->texts("warning").isEmpty());
        // The command is sent on both versions, also where the op turns out not to be needed.
        QVERIFY(rig.calls().contains("shell appops set " + kPkg + " SCHEDULE_EXACT_ALARM allow"));
    }

    // The phone's own refusals (recorded texts): the overlay op on a broken package record, and the
    // idle whitelist answering "Unknown package" with exit 0.
    void grant_all_on_a_phone_that_refuses_overlay_and_battery()
    {
        LauncherPhone rig;
        // The pattern names the overlay op, so the alarm's appops command does not match it and
        // still succeeds; that is what shows one refusal does not stop the rest.
        rig.phone.addFault("shell appops set * SYSTEM_ALERT_WINDOW allow", 255,
                           "Error: No UID for " + kPkg + " in user 0\n");
        // Exit 0 with the refusal in the last argument, the text on standard output: only the
        // wording tells that it failed.
        rig.phone.addFault("shell dumpsys deviceidle whitelist *", 0, "", 0, 0, "Unknown package: " + kPkg + "\n");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->permissions->grant_all_permissions();
        QVERIFY(rig.t.wait_for_log("Not granted: Overlay, Battery optimization"));
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->texts("warning").isEmpty(); }));
        const QStringList log = rig.t.log_messages();
        QVERIFY(!log.contains("All permissions granted!"));
        QVERIFY(!log.contains("Granted: Overlay"));
        QVERIFY(!log.contains("Battery optimization disabled"));
        QVERIFY(log.contains("Granted: Alarm"));
        QVERIFY(log.contains("Set as home launcher"));
        // Each refusal has its own warning with the phone's words, and one summary line names them
        // together.
        QCOMPARE(rig.level_of("Overlay: Error: No UID for " + kPkg + " in user 0"), LogLevel::Warning);
        QCOMPARE(rig.level_of("Battery optimization: Unknown package: " + kPkg + " \u2014 The app is not on the phone (any more): refresh the app list."), LogLevel::Warning);
        QCOMPARE(rig.level_of("Not granted: Overlay, Battery optimization"), LogLevel::Warning);
        QVERIFY(rig.t.dialogs->texts("info").isEmpty());
        const QString box = rig.t.dialogs->texts("warning").last();
        // The box lists the refused items in the order they were tried, and no granted one.
        QVERIFY(box.contains("\u2022 Overlay\n\u2022 Battery optimization\n"));
        QVERIFY(!box.contains("Alarm"));
    }

    void grant_all_answered_no_sends_nothing()
    {
        LauncherPhone rig;
        rig.t.dialogs->answer_yes_no(false);
        rig.t.app->permissions->grant_all_permissions();
        QVERIFY(rig.t.drain());
        // The presence check is made before the question, so it is the only call a refused
        // question leaves.
        QCOMPARE(rig.calls(), QStringList({"shell pm list packages " + kPkg}));
    }

    void single_grants_data()
    {
        QTest::addColumn<int>("sdk");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<LogLevel>("level");
        QTest::newRow("overlay") << 34 << "" << "SYSTEM_ALERT_WINDOW" << "Granted: SYSTEM_ALERT_WINDOW" << LogLevel::Success;
        // Android 10-11 have no exact-alarm op: nothing to grant, nothing to do by hand.
        QTest::newRow("alarm on Android 11")
            << 30 << "" << "SCHEDULE_EXACT_ALARM" << "SCHEDULE_EXACT_ALARM: not needed on this Android" << LogLevel::Info;
        QTest::newRow("alarm on Android 14") << 34 << "" << "SCHEDULE_EXACT_ALARM" << "Granted: SCHEDULE_EXACT_ALARM"
                                             << LogLevel::Success;
        // "silent" is only a marker for the test body. The phone then says nothing, and the line
        // has to fall back on the exit status.
        QTest::newRow("silent non-zero exit") << 34 << "silent" << "SYSTEM_ALERT_WINDOW" << "Result: exit status 1"
                                              << LogLevel::Warning;
    }
    void single_grants()
    {
        QFETCH(int, sdk);
        QFETCH(QString, fault);
        QFETCH(QString, permission);
        QFETCH(QString, logged);
        LauncherPhone rig;
        rig.phone.setAndroidVersion(sdk);
        // Any text in the column lays the same fault: exit 1 without a word.
        if (!fault.isEmpty())
            rig.phone.addFault("shell appops set *", 1, "");
        rig.t.app->permissions->grant_special_permission(permission);
        QVERIFY(rig.t.wait_for_log(logged));
        QTEST(rig.level_of(logged), "level");
        QVERIFY(rig.calls().contains(QString("shell appops set %1 %2 allow").arg(kPkg, permission)));
    }

    void battery_optimization_refused()
    {
        LauncherPhone rig;
        rig.phone.addFault("shell dumpsys deviceidle whitelist *", 0, "", 0, 0, "Unknown package: " + kPkg + "\n");
        rig.t.app->permissions->disable_battery_optimization();
        QVERIFY(rig.t.wait_for_log("Result: Unknown package: " + kPkg + " \u2014 The app is not on the phone (any more): refresh the app list."));
        // Looked at before the second try, which logs this very line.
        QVERIFY(!rig.t.log_messages().contains("Battery optimization disabled"));
        // The fault has no limit here, so it must be removed before the same action can succeed.
        rig.phone.clearFaults();
        rig.t.app->permissions->disable_battery_optimization();
        QVERIFY(rig.t.wait_for_log("Battery optimization disabled"));
    }

    void autostart_search_data()
    {
        // `starts` is the number of screens tried until one opens. The table has six entries: MIUI
        // is first, Samsung's is fifth, and the app details are sixth. With Settings off those
        // fail too and are sent once more, which makes seven.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<int>("starts");
        QTest::addColumn<QString>("logged");
        QTest::newRow("MIUI") << "miui" << 1 << "Opened autostart settings";
        QTest::newRow("MIUI screen already on top") << "miui-on-top" << 1 << "Opened autostart settings";
        QTest::newRow("Samsung") << "samsung" << 5 << "Opened autostart settings";
        QTest::newRow("plain phone: app details open") << "plain" << 6 << "Opened autostart settings";
        QTest::newRow("plain phone, Settings off: the last try is judged too")
            << "no-settings" << 7 << "App settings did not open: Error: Activity not started, unable to resolve Intent";
    }
    void autostart_search()
    {
        QFETCH(QString, phone);
        QFETCH(int, starts);
        QFETCH(QString, logged);
        LauncherPhone rig;
        // Covers "miui" and "miui-on-top"; the second also has the screen already open and must
        // still count as opened on the first try.
        if (phone.startsWith("miui"))
            rig.phone.addPackage("com.miui.securitycenter", "Security", "1.0", true);
        if (phone == "miui-on-top")
            rig.phone.setPackageValue("com.miui.securitycenter", "on_top",
                                      "com.miui.permcenter.autostart.AutoStartManagementActivity");
        if (phone == "samsung")
            rig.phone.addPackage("com.samsung.android.lool", "Device care", "1.0", true);
        if (phone == "no-settings")
            rig.phone.setPackageEnabled("com.android.settings", false);
        rig.phone.clearCalls();
        rig.t.app->permissions->open_autostart_settings();
        // Searches for a part of a line, because the failure row gives only the beginning of the
        // phone's message.
        QVERIFY(TestApp::wait_for([&] { return !rig.t.log_messages().filter(logged).isEmpty(); }));
        QVERIFY(rig.t.drain());
        QCOMPARE(rig.t.log_messages().contains("Opened app settings"), false);
        const QStringList sent = rig.am_starts();
        QCOMPARE(sent.size(), starts);
        QVERIFY(sent.first().contains("com.miui.securitycenter/"));
        // The seventh command is the last resort and repeats the sixth.
        if (starts == 7)
            QCOMPARE(sent[6], sent[5]);
        // Index 5 is the sixth try, reached only when no maker's screen opened.
        if (starts >= 6)
            QCOMPARE(sent[5], QString("shell am start -a android.settings.APPLICATION_DETAILS_SETTINGS -d package:" + kPkg));
    }

    void accessibility_settings_that_do_not_open()
    {
        LauncherPhone rig;
        rig.phone.setPackageEnabled("com.android.settings", false);
        rig.t.app->permissions->open_accessibility_settings();
        QVERIFY(rig.t.wait_for_log("Opening accessibility settings..."));
        QVERIFY(rig.t.drain());
        // The hint to switch the service on makes sense only with the screen open, so a failed
        // start must not log it.
        QVERIFY(!rig.t.log_messages().contains("Enable Brenvo service on device"));
        QVERIFY(!rig.t.log_messages().filter(QRegularExpression("^Result: Error: Activity not started")).isEmpty());
    }
};

// The page is made of widgets, so this test needs the full QApplication that QTEST_MAIN sets up
// here.
QTEST_MAIN(TestPermissionsPage)
#include "test_permissions_page.moc"
