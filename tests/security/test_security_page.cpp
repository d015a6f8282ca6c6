// The Security page's lock-down against the simulated phone: home-app detection, system and
// custom apps.
#include "ui/palette.h"
#include "security/security_page.h"
#include "setup/wizard_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// Drives the Security page against a simulated phone and checks its labels, log lines, dialogs and
// the commands that reached the phone. Each test builds its own ProvisioningRig, so no phone
// state, log or dialog answer carries over to the next row. A test shapes the phone and sets the
// dialog answer first, then calls the page, and waits before it reads results, since the phone's
// answers arrive after the call returns.
const QString kPkg = "com.halvencor.brenvolauncher";

// Installs a second home app beside the stock launcher but does not select it. Callers pick the
// default with setHomeActivity; an empty choice makes HOME resolve to the chooser.
void add_brenvo_home(PhoneSim& phone)
{
    phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
    phone.setPackageValue(kPkg, "home_activity", kPkg + ".MainActivity");
}

// Finds the first log entry whose text matches exactly. Without a match it returns Command, so a
// missing message shows up as a wrong level as long as the caller expects another one.
LogLevel level_of(const TestApp& t, const QString& message)
{
    for (const auto& [msg, lvl] : t.app->log_snapshot())
        if (msg == message)
            return lvl;
    return LogLevel::Command;
}
} // namespace

class TestSecurityPage : public QObject {
    Q_OBJECT
private slots:
    void page_shows_its_sections()
    {
        ProvisioningRig rig;
        QWidget* page = rig.t.app->page_frame("Security");
        QVERIFY(page);
        QStringList headings;
        // Headings are recognised by their look, bold at 12 points, so a change of that style
        // alone makes this test fail. The list order also pins the order of the sections.
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->font().bold() && l->font().pointSize() == 12)
                headings << l->text();
        QCOMPARE(headings, QStringList({"Settings App", "Default Launcher", "Detect Launcher", "Custom App Control",
                                        "Super Admin Controls"}));
        QStringList labels;
        for (QPushButton* b : page->findChildren<QPushButton*>())
            labels << b->text();
        // Eleven buttons cover the sections before Super Admin Controls: three for Settings, three
        // for the default launcher, two for detection and three for the custom app.
        QCOMPARE(labels.mid(0, 11),
                 QStringList({"\u2715  Disable", "\u2713  Enable", "\u21BB  Reinstall", "\u2715  Disable", "\u2713  Enable",
                              "\u21BB  Reinstall", "Detect", "\u2715  Disable", "\u2715  Disable", "\u2713  Enable",
                              "\u2716  Uninstall"}));
        QCOMPARE(rig.t.app->security->current_launcher_label->text(), QString("No launcher detected"));
    }

    void detection_data()
    {
        // This column is a key for the setup that detection() builds, not text the phone reports.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("detected");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<bool>("fell_back");
        QTest::newRow("stock launcher") << "stock" << "com.android.launcher3" << WARNING_COLOR << "com.android.launcher3"
                                        << "Current launcher: com.android.launcher3" << false;
        // The detected package stays empty for the own app, as it does for the chooser, so the
        // Disable button gets nothing to act on.
        QTest::newRow("Brenvo") << "brenvo" << "Brenvo (your app)" << SUCCESS_COLOR << "" << "Current: Brenvo (your app)"
                                << false;
        QTest::newRow("chooser") << "chooser" << "No default launcher set" << WARNING_COLOR << ""
                                 << "No default launcher set" << false;
        QTest::newRow("nothing: no home table either")
            << "nothing" << "Not detected" << ERROR_COLOR << "" << "Could not detect launcher" << true;
        QTest::newRow("nothing, resolver dump names one")
            << "dump" << "com.example.home" << WARNING_COLOR << "com.example.home"
            << "Current launcher: com.example.home" << true;
    }
    void detection()
    {
        QFETCH(QString, phone);
        QFETCH(QString, label);
        QFETCH(QString, color);
        QFETCH(QString, detected);
        QFETCH(QString, logged);
        ProvisioningRig rig;
        if (phone == "brenvo" || phone == "chooser") {
            add_brenvo_home(rig.phone);
            // An empty activity leaves two installed home apps without a default, which brings up
            // the chooser.
            rig.phone.setHomeActivity(phone == "brenvo" ? kPkg + "/" + kPkg + ".MainActivity" : QString());
        }
        // Both have to be off. With the launcher alone disabled, HOME would still resolve to the
        // fallback screen in Settings and the answer would not be empty.
        if (phone == "nothing" || phone == "dump") {
            rig.phone.setPackageEnabled("com.android.launcher3", false);
            rig.phone.setPackageEnabled("com.android.settings", false);
        }
        // Scripts the answer to the fall-back command. The component line yields
        // "com.example.home", the part before the slash.
        if (phone == "dump")
            rig.phone.addFault("shell dumpsys package r home", 0, "", 0, 0,
                               "      android.intent.action.MAIN:\n        1d3a9e7 com.example.home/.Home (1 filter)\n");
        // Seeds a leftover value, which must be gone right after the call, before any answer is
        // waited for. Otherwise Disable could act on the launcher of an earlier detection.
        rig.t.app->session()->detected_launcher.set("stale.value");
        rig.t.app->security->detect_current_launcher();
        QVERIFY(shown_phone(*rig.t.app)->detected_launcher.get().isEmpty());
        QVERIFY(rig.t.wait_for_log(logged));
        // The log line alone does not guarantee that label and session are up to date, so pending
        // work and queued events are finished before they are read.
        QVERIFY(rig.t.drain());
        QCoreApplication::processEvents();
        QLabel* shown = rig.t.app->security->current_launcher_label;
        QCOMPARE(shown->text(), label);
        QVERIFY(shown->styleSheet().contains(color));
        QCOMPARE(shown_phone(*rig.t.app)->detected_launcher.get(), detected);
        // The resolver dump may be asked for only when resolving HOME gave nothing; the rows with
        // a usable answer expect false.
        QTEST(rig.calls().contains("shell dumpsys package r home"), "fell_back");
    }

    // Every home app off: HOME resolves to Settings' FallbackHome, which is no launcher to disable.
    void fallback_home_is_no_home_app()
    {
        ProvisioningRig rig;
        // Settings stays enabled, which separates this case from the "nothing" row of detection().
        rig.phone.setPackageEnabled("com.android.launcher3", false);
        rig.t.app->security->detect_current_launcher();
        QVERIFY(rig.t.wait_for_log("No home app enabled"));
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->security->current_launcher_label->text() == "No home app enabled"; }));
        QVERIFY(shown_phone(*rig.t.app)->detected_launcher.get().isEmpty());
        QVERIFY(rig.t.log_messages().filter("Current launcher: com.android.settings").isEmpty());
    }

    void disabling_the_detected_launcher()
    {
        ProvisioningRig rig;
        // Nothing has been detected yet, so the click must end in a hint rather than a question.
        rig.t.app->security->disable_detected_launcher();
        QCOMPARE(rig.t.dialogs->texts("info"), QStringList({"No launcher detected. Click 'Detect' first."}));

        rig.t.app->security->detect_current_launcher();
        QVERIFY(rig.t.wait_for_log("Current launcher: com.android.launcher3"));
        // Disabling reads the detected package from the session, so the test waits for that value
        // and not just for the log line.
        QVERIFY(TestApp::wait_for([&] { return !shown_phone(*rig.t.app)->detected_launcher.get().isEmpty(); }));
        // The answer must be set beforehand, because the question is asked during the call that
        // follows.
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->security->disable_detected_launcher();
        QCOMPARE(rig.t.dialogs->texts("question").last(), QString("Disable launcher:\ncom.android.launcher3?"));
        QVERIFY(rig.t.wait_for_log("Disabled: com.android.launcher3"));
        QVERIFY(TestApp::wait_for(
            [&] { return rig.t.app->security->current_launcher_label->text() == "com.android.launcher3 (DISABLED)"; }));
        // Asks the simulated phone itself, since the log and the label only show what the page
        // believes.
        QVERIFY(!rig.phone.isPackageEnabled("com.android.launcher3"));
        // The bare package name is kept after disabling; "(DISABLED)" is added to the label only.
        QCOMPARE(shown_phone(*rig.t.app)->detected_launcher.get(), QString("com.android.launcher3"));
    }

    // The chooser is package "android": it must never be offered for disabling.
    void the_chooser_is_never_disabled()
    {
        ProvisioningRig rig;
        add_brenvo_home(rig.phone);
        rig.phone.setHomeActivity(QString());
        rig.t.app->security->detect_current_launcher();
        QVERIFY(rig.t.wait_for_log("No default launcher set"));
        QVERIFY(rig.t.drain());
        QCoreApplication::processEvents();
        // With "yes" prepared, any question would go on to a command. An empty question list
        // therefore shows that the page stops before asking.
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->security->disable_detected_launcher();
        QVERIFY(rig.t.dialogs->texts("question").isEmpty());
        // Lets queued work finish, so a late disable command would be in the call list.
        QVERIFY(rig.t.drain());
        QVERIFY(rig.calls().filter("disable-user").isEmpty());
    }

    void custom_package_entry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        // A semicolon or $( ) means something to the phone's shell, so such text must be refused
        // before a command is built.
        QTest::newRow("hostile") << "com.x; reboot" << "Invalid package name";
        QTest::newRow("command substitution") << "$(reboot)" << "Invalid package name";
        QTest::newRow("empty") << "" << "Enter a package name";
        // Blanks are trimmed before the check, so this counts as empty and not as an invalid name.
        QTest::newRow("only spaces") << "   " << "Enter a package name";
    }
    void custom_package_entry()
    {
        QFETCH(QString, typed);
        ProvisioningRig rig;
        // Drops the calls made while the rig was set up, so the empty list checked below speaks
        // for these three actions alone.
        rig.phone.clearCalls();
        rig.t.app->security->custom_package->setText(typed);
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->security->toggle_custom_app(false);
        rig.t.app->security->toggle_custom_app(true);
        rig.t.app->security->uninstall_custom_app();
        QVERIFY(rig.t.drain());
        // Disable, enable and uninstall each have to check the entry themselves: three calls,
        // three error boxes.
        QCOMPARE(rig.t.dialogs->texts("error").size(), 3);
        QTEST(rig.t.dialogs->texts("error").first(), "box");
        QVERIFY(rig.t.dialogs->texts("question").isEmpty());
        QVERIFY(rig.calls().isEmpty());
        QVERIFY(rig.phone.reboots().isEmpty());
    }

    void custom_app_control_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<LogLevel>("level");
        QTest::newRow("uninstalled") << "com.example.app" << "Uninstalled: com.example.app" << LogLevel::Success;
        // The phone's own failure line is passed on in the message, as a warning.
        QTest::newRow("not there") << "com.example.missing" << "Could not uninstall: Failure [not installed for 0]"
                                   << LogLevel::Warning;
    }
    void custom_app_control()
    {
        QFETCH(QString, package);
        QFETCH(QString, logged);
        ProvisioningRig rig;
        // The blanks around the name must be gone in both the question and the command.
        rig.t.app->security->custom_package->setText("  " + package + " ");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->security->uninstall_custom_app();
        QCOMPARE(rig.t.dialogs->texts("question").last(), "Uninstall " + package + "?");
        QVERIFY(rig.t.wait_for_log(logged));
        QTEST(level_of(rig.t, logged), "level");
        // Holds for both rows: the page does not check first whether the package is installed. The
        // -k option keeps the app's data, and --user 0 limits the removal to the main user.
        QVERIFY(rig.calls().contains("shell pm uninstall -k --user 0 " + package));
    }

    void enabling_falls_back_to_install_existing()
    {
        ProvisioningRig rig;
        // Makes the plain enable fail, which is what sends the page on to install-existing. The
        // final message then says "Reinstalled".
        rig.phone.addFault("shell pm enable com.example.app", 255, "\nException occurred while executing 'enable':\n");
        rig.t.app->security->custom_package->setText("com.example.app");
        rig.t.app->security->toggle_custom_app(true);
        QVERIFY(rig.t.wait_for_log("Reinstalled: com.example.app"));
        QVERIFY(rig.calls().contains("shell pm install-existing com.example.app"));
    }

    void stock_launchers_reinstalled_whether_present_or_not()
    {
        ProvisioningRig rig;
        rig.phone.clearCalls();
        rig.t.app->security->reinstall_default_launcher();
        // The message counts successes, not attempts: 17 packages are tried, and the simulated
        // phone has just one of them.
        QVERIFY(rig.t.wait_for_log("Reinstalled 1 launcher(s)"));
        QCOMPARE(rig.calls().filter("shell pm install-existing ").size(), 17);
        QVERIFY(rig.t.log_messages().contains("Reinstalled: com.android.launcher3"));
    }
};

// The page consists of widgets, which need a QApplication; this macro creates one when Qt Widgets
// is linked in.
QTEST_MAIN(TestSecurityPage)
#include "test_security_page.moc"
