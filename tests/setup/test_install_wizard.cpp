// The two install wizards end to end against the simulated phone and a local web site.
#include "setup/wizard_fixture.h"
#include "bridge/bridge.h"
#include "setup/setup_page.h"
#include "setup/wizard_window.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The status words from the top row to the bottom one, copied out so that a whole run can be
// compared with one list.
QStringList words(WizardWindow* w)
{
    QStringList out;
    for (const auto& r : w->rows)
        out << r.word->text();
    return out;
}
// n counts from 1 like the step titles, so 6 reads rows[5]. The wizard is looked up again at each
// poll, and a closed one counts as "not yet" instead of being dereferenced. Gives false once ms
// have passed. A word that a fast step shows only briefly can fall between two polls, so tests
// that wait for "Working..." slow the step down first.
bool wait_row(ProvisioningRig& rig, int n, const QString& word, int ms = 20000)
{
    return TestApp::wait_for([&] { return rig.t.app->setup->_wizard && rig.t.app->setup->_wizard->rows[n - 1].word->text() == word; }, ms);
}
// Used both as the argument expected after "dpm set-device-owner" and as the owner the phone
// reports afterwards.
const QString kComponent = "com.halvencor.brenvolauncher/com.halvencor.brenvolauncher.DeviceAdminReceiver";
} // namespace

// Each test prepares a phone and, where a download is wanted, publishes an APK on the local site,
// then starts a wizard through the Setup page. The run works on its own while the test polls the
// window, so a row is waited for before anything that depends on it is read. Results are checked
// on three sides: the window's rows and status, the commands the phone recorded, and the dialogs
// shown. Faults have to be in place before the start, or the step they are meant for may already
// be over.
class TestInstallWizard : public QObject {
    Q_OBJECT
private slots:
    void super_admin_run_end_to_end()
    {
        ProvisioningRig rig("demo");
        rig.publish_super_admin();
        rig.t.app->setup->start_install();
        QVERIFY(rig.t.app->setup->_wizard_open);
        WizardWindow* w = rig.t.app->setup->_wizard;
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Brenvo Super Admin Setup"));
        QCOMPARE(w->size(), QSize(500, 480));
        QCOMPARE(w->rows[3].text->text(), QString("4. Activating Super Admin"));
        // The last row becomes Ready only at the end of the run, so waiting for it covers the five
        // steps before it.
        QVERIFY(wait_row(rig, 6, "Ready"));
        QCOMPARE(words(w), (QStringList{"Done", "Done", "Done", "Done", "Done", "Ready"}));
        QCOMPARE(w->status_label->text(), QString("App opened! Configure the app on the device, then reboot."));
        // The button and the bar follow the row in a later turn of the UI thread.
        QVERIFY(TestApp::wait_for([&] { return w->reboot_button->isEnabled(); }));
        // A QProgressBar shows its moving busy state while minimum and maximum are both 0; a
        // maximum of 1 means that state was ended.
        QCOMPARE(w->progress->maximum(), 1); // stopped
        QVERIFY(TestApp::wait_for([&] { return rig.t.dialogs->shown().size() == 1; }));
        QCOMPARE(rig.t.dialogs->shown().first().title, QString("Setup Complete"));
        QVERIFY(rig.t.dialogs->shown().first().text.startsWith("Super Admin has been configured!\n\n"));

        const QString apk = QDir(rig.t.dir.path()).filePath("superadminmain.apk");
        QVERIFY(QFile::exists(apk));
        // Taken once, so that the checks below work on one list. The install is entry 2, since the
        // two verifier settings go before it.
        const QStringList calls = rig.calls();
        // Through the real client the phone sees a file the server received, not the program's.
        const QString installed = PhoneSim::realClient() && calls.value(2).startsWith("install -r ") ? calls.value(2) : "install -r " + apk;
        // The order is the rule here: both verifier settings are switched off for the install and
        // back on right after it, before the owner is set. A failure in a later step therefore
        // cannot leave verification off.
        const QStringList expected{
            "shell settings put global verifier_verify_adb_installs 0",
            "shell settings put global package_verifier_enable 0",
            installed,
            "shell settings put global verifier_verify_adb_installs 1",
            "shell settings put global package_verifier_enable 1",
            "shell dpm set-device-owner " + kComponent,
            "shell monkey -p com.halvencor.brenvolauncher -c android.intent.category.LAUNCHER 1",
        };
        // Only the first seven calls are compared, because the Setup page's own look at the phone
        // can add more after them.
        QCOMPARE(calls.mid(0, expected.size()), expected);
        QVERIFY(rig.phone.isPackageInstalled("com.halvencor.brenvolauncher"));
        QCOMPARE(rig.phone.deviceOwner(), kComponent);
        // The wizard asked the Setup page to look again.
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->session()->brenvo_installed.load(); }));
        QVERIFY(TestApp::wait_for([&] { return device_mode_key(rig.t.app->session()->device_mode.get()) == "superadmin"; }));

        // A reboot that cannot be sent leaves the window open and the flag set.
        {
            // With an empty directory as the whole PATH there is no adb to start. PATH is put back
            // straight after the click, which works because the press is handled before
            // mouseClick() returns; activate() then brings the simulated phone back for the second
            // press.
            QTemporaryDir empty;
            qputenv("PATH", QFile::encodeName(empty.path()));
            QTest::mouseClick(w->reboot_button, Qt::LeftButton);
            qputenv("PATH", rig.saved_path);
            rig.phone.activate();
        }
        QCOMPARE(rig.phone.rebootCount(), 0);
        QVERIFY(!rig.t.log_messages().contains("Reboot command sent"));
        QVERIFY(rig.t.app->setup->_wizard_open);
        // A close that was only queued would take effect here, so the wizard is looked for after
        // this turn and not before.
        QCoreApplication::processEvents();
        QVERIFY(rig.t.app->setup->_wizard);

        // Reboot from the wizard closes it.
        QTest::mouseClick(w->reboot_button, Qt::LeftButton);
        // The count, the log line and the open flag can be read at once after the click. The
        // window object goes away later, so that part is polled.
        QCOMPARE(rig.phone.rebootCount(), 1);
        QVERIFY(rig.t.log_messages().contains("Reboot command sent"));
        QVERIFY(!rig.t.app->setup->_wizard_open);
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->setup->_wizard.isNull(); }));
    }

    void normal_run_end_to_end_with_cached_apk()
    {
        // This phone has accounts, which stop the Super Admin run in failing_steps(). Normal mode
        // sets no device owner and has to complete in spite of them.
        ProvisioningRig rig("demo-accounts");
        // The file lies where the run looks for its APK and has to be there before the start.
        // These key=value lines are all the simulated phone needs to know the package and its
        // version.
        QFile cached(QDir(rig.t.dir.path()).filePath("brenvolauncher.apk"));
        QVERIFY(cached.open(QIODevice::WriteOnly));
        cached.write("package=com.halvencor.brenvolauncher\nversion_name=4.2.0-normal\n");
        cached.close();
        rig.t.app->setup->start_install_normal();
        WizardWindow* w = rig.t.app->setup->_wizard;
        QCOMPARE(w->windowTitle(), QString("Brenvo Normal Mode Setup"));
        QVERIFY(wait_row(rig, 6, "Ready"));
        QCOMPARE(words(w), (QStringList{"Done", "Done", "Done", "Done", "Done", "Ready"}));
        QCOMPARE(rig.site.requests().size(), 0); // the cached copy was used
        // Normal mode makes the launcher the home app in place of setting a device owner, which
        // must still be empty at the end.
        QVERIFY(rig.calls().contains("shell cmd package set-home-activity com.halvencor.brenvolauncher/.MainActivity"));
        QVERIFY(rig.phone.deviceOwner().isEmpty());
        QVERIFY(rig.phone.isPackageInstalled("com.halvencor.brenvolauncher"));
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->shown().isEmpty(); }));
        QVERIFY(rig.t.dialogs->shown().first().text.startsWith("Normal mode has been configured!"));
        QVERIFY(TestApp::wait_for([&] { return device_mode_key(rig.t.app->session()->device_mode.get()) == "normal"; }));
    }

    // Normal mode is the launcher as home app: a phone refusing it ends the run at step 4 with its
    // own line, and nothing claims the phone configured.
    void normal_wizard_fails_when_the_home_app_is_refused()
    {
        ProvisioningRig rig("demo");
        rig.publish_normal();
        // The phone's reason is passed as the last argument here, not as the third like in the
        // other refusals of this file. The status line has to show it all the same.
        rig.phone.addFault("*shell cmd package set-home-activity *", 1, "", 0, 1, "Error: Failed to set default home.\n");
        rig.t.app->setup->start_install_normal();
        WizardWindow* w = rig.t.app->setup->_wizard;
        QVERIFY(wait_row(rig, 4, "Failed"));
        // The count is back at 0 when the run is over. Before that, the checks for things that
        // must not happen, such as the dialog or the launch, would prove nothing.
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->setup->_wizard_running == 0; }));
        QCoreApplication::processEvents();
        QCOMPARE(words(w).mid(0, 4), (QStringList{"Done", "Done", "Done", "Failed"}));
        QVERIFY(w->status_label->text().contains("Error: Failed to set default home."));
        QVERIFY(!w->reboot_button->isEnabled());
        QVERIFY(rig.t.dialogs->shown().isEmpty()); // no "Normal mode has been configured!"
        QVERIFY(!rig.phone.homeActivity().contains("brenvolauncher"));
        QVERIFY(!rig.calls().contains("shell monkey -p com.halvencor.brenvolauncher -c android.intent.category.LAUNCHER 1"));
    }

    // "Reboot Now" counts only what the bridge took: a refusal keeps the window open with its
    // reason, and a second press that goes through closes it.
    void a_refused_reboot_keeps_the_wizard_open()
    {
        ProvisioningRig rig("demo");
        rig.publish_normal();
        rig.t.app->setup->start_install_normal();
        // QPointer becomes null when the window is deleted, so the test can see it go; a plain
        // pointer would be left dangling.
        QPointer<WizardWindow> w = rig.t.app->setup->_wizard;
        QVERIFY(wait_row(rig, 6, "Ready"));
        QVERIFY(TestApp::wait_for([&] { return w->reboot_button->isEnabled(); }));
        // Two different refusals on the same window: after each one the button has to work again,
        // or the next press would do nothing.
        for (const QString& refusal : {QString("error: device unauthorized.\n"), QString("error: closed\n")}) {
            // Each fault serves one command only, so the third press goes through. The message
            // loses its line break on the way: "error: closed\n" is logged as "Reboot failed:
            // error: closed".
            rig.phone.addFault("-s 28141FDH2000AB reboot", 1, refusal, 0, 1);
            QTest::mouseClick(w->reboot_button, Qt::LeftButton);
            QVERIFY(w);
            QVERIFY(w->isVisible());
            QVERIFY(rig.t.app->setup->_wizard_open);
            const QString line = "Reboot failed: " + refusal.trimmed();
            QVERIFY2(rig.t.log_messages().contains(line), qPrintable(rig.t.log_messages().join('\n')));
            QVERIFY(TestApp::wait_for([&] { return w->status_label->text() == line; }));
            QVERIFY(!rig.t.log_messages().contains("Reboot command sent"));
        }
        // Both refused commands were sent, but the phone counts a reboot only when it takes one.
        QCOMPARE(rig.phone.rebootCount(), 0);
        QTest::mouseClick(w->reboot_button, Qt::LeftButton);
        QVERIFY(rig.t.log_messages().contains("Reboot command sent"));
        QCOMPARE(rig.phone.rebootCount(), 1);
        QVERIFY(TestApp::wait_for([&] { return w.isNull(); }));
    }

    void verification_failure_is_retried_once_with_the_bypass()
    {
        ProvisioningRig rig("demo");
        rig.publish_super_admin();
        // The phone now refuses an install that lacks the bypass flag and accepts one that has it.
        rig.phone.setInstallRequiresBypass(true);
        rig.t.app->setup->start_install();
        QVERIFY(wait_row(rig, 6, "Ready"));
        // Anchored at the start, so that only adb's own install command counts and not a shell
        // command containing the word.
        const QStringList installs = rig.calls().filter(QRegularExpression("^install "));
        QCOMPARE(installs.size(), 2);
        QVERIFY(installs[1].startsWith("install -r --bypass-low-target-sdk-block "));
        // Verification has to be back on after the second install too, not only on the path where
        // the first one succeeds.
        QCOMPARE(rig.phone.setting("global", "verifier_verify_adb_installs"), QString("1"));
    }

    // The row column counts steps from 1. status_start is only the beginning of the status line,
    // as several of the messages go on with the phone's own text.
    void failing_steps_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("status_start");
        QTest::newRow("tools missing, download fails") << "no-tools" << 1 << "Failed to prepare ADB tools";
        QTest::newRow("apk download fails") << "no-apk" << 2 << "Failed to download APK";
        QTest::newRow("install refused") << "install" << 3 << "Install failed: ";
        // A refusal the advice table knows: the phone's line in full, then what to do.
        QTest::newRow("install refused, advice") << "install-advice" << 3
            << "Install failed: adb: failed to install x.apk: Failure [INSTALL_FAILED_VERSION_DOWNGRADE: Downgrade "
               "detected: Update version code 5 is older than current 7] \u2014 The phone has a newer version of this "
               "app: uninstall it first to put an older one on.";
        QTest::newRow("accounts present") << "accounts" << 4 << "Super Admin failed: ";
        // "already" answers any device owner; the dump names it.
        QTest::newRow("another app is owner") << "other-owner" << 4 << "Another app is device owner: com.example.kiosk";
        // The owner is the same other app as in the row above, but the dump fails. With no name to
        // show, the general message is expected.
        QTest::newRow("owner dump unreadable") << "owner-unreadable" << 4 << "Super Admin failed: ";
        QTest::newRow("work profile") << "work-profile" << 4 << "Super Admin failed: ";
    }
    void failing_steps()
    {
        QFETCH(QString, failure);
        QFETCH(int, row);
        QFETCH(QString, status_start);
        // The accounts case differs only in the phone it starts from. In the "no-apk" case nothing
        // is published, so the site has no file to give.
        ProvisioningRig rig(failure == "accounts" ? "demo-accounts" : "demo");
        if (failure != "no-apk")
            rig.publish_super_admin();
        if (failure == "no-tools") {
            QTemporaryDir empty;
            // check_adb() makes the bridge look again under the emptied PATH, so that an adb found
            // earlier no longer counts. The directory is deleted at the end of this block, which
            // still leaves nothing to find.
            qputenv("PATH", QFile::encodeName(empty.path()));
            rig.t.app->bridge->check_adb();
        }
        if (failure == "install")
            rig.phone.addFault("install *", 1, "adb: failed to install x.apk: Failure [INSTALL_FAILED_INVALID_APK: "
                               + QString(150, 'x') + "]\n");
        if (failure == "install-advice")
            rig.phone.addFault("install *", 1, "adb: failed to install x.apk: Failure [INSTALL_FAILED_VERSION_DOWNGRADE: "
                               "Downgrade detected: Update version code 5 is older than current 7]\n");
        // Both cases need a foreign owner on the phone; the second also breaks the dump that would
        // name it.
        if (failure == "other-owner" || failure == "owner-unreadable")
            rig.phone.setDeviceOwner("com.example.kiosk/com.example.kiosk.AdminReceiver");
        if (failure == "owner-unreadable")
            rig.phone.addFault("shell dumpsys device_policy", 1, "Can't find service: device_policy\n");
        if (failure == "work-profile")
            rig.phone.addUser(10, "Work profile", "1030");
        rig.t.app->setup->start_install();
        WizardWindow* w = rig.t.app->setup->_wizard;
        QVERIFY(wait_row(rig, row, "Failed"));
        // The drain and the turn of the event loop let a run that wrongly went on show itself in
        // the rows below.
        QVERIFY(rig.t.drain());
        QCoreApplication::processEvents();
        QVERIFY2(w->status_label->text().startsWith(status_start), qPrintable(w->status_label->text()));
        // As row counts from 1, index row is the step after the failed one: a failure in step 4
        // checks rows[4] and rows[5].
        for (int i = row; i < 6; ++i)
            QCOMPARE(w->rows[i].word->text(), QString("Pending"));
        QVERIFY(!w->reboot_button->isEnabled());
        QCOMPARE(w->progress->maximum(), 1);
        // A partial file must not stay behind, since a later run could take it for a cached APK.
        if (failure == "no-apk")
            QVERIFY(!QFile::exists(QDir(rig.t.dir.path()).filePath("superadminmain.apk")));
        if (failure == "install") {
            // The phone's answer is cut to 100 characters. The prefix has 16, so the status is 116
            // long, while the fault above with its 150 filler characters is well over the limit.
            QCOMPARE(w->status_label->text().size(), QString("Install failed: ").size() + 100);
            QCOMPARE(rig.phone.setting("global", "package_verifier_enable"), QString("1"));
        }
        // The full text is expected although it is far longer than 100 characters: a reason that
        // comes with advice is not cut, or the advice at its end would be lost.
        if (failure == "install-advice")
            QCOMPARE(w->status_label->text(), status_start);
        if (failure == "accounts") {
            // The phone's exception line and the advice, not the stack trace.
            QVERIFY(rig.t.log_messages().contains(
                "Device owner failed: java.lang.IllegalStateException: Not allowed to set the device owner because there "
                "are already some accounts on the device. \u2014 Remove every account from the phone (Settings > "
                "Accounts), then try again."));
            QVERIFY(rig.phone.deviceOwner().isEmpty());
        }
        if (failure == "other-owner") {
            QCOMPARE(w->status_label->text(), QString("Another app is device owner: com.example.kiosk"));
            QVERIFY(rig.t.log_messages().contains("Another app is device owner: com.example.kiosk"));
            // The info dialog belongs to a completed setup, so none may appear when another app
            // owns the phone.
            QVERIFY(rig.t.dialogs->texts("info").isEmpty());
        }
        // The phone's answer can run over several lines, and a plain dot stops at a line break;
        // the option lets the pattern reach "several users" further down.
        if (failure == "work-profile") // the status shows the first 100 characters only
            QVERIFY(!rig.t.log_messages().filter(QRegularExpression("^Device owner failed: .*several users", QRegularExpression::DotMatchesEverythingOption)).isEmpty());
        if (failure == "owner-unreadable" || failure == "work-profile")
            QVERIFY(!rig.t.log_messages().filter(QRegularExpression("^Device owner failed: ")).isEmpty());
    }

    // The launcher already owning the phone answers "already set" as well: confirmed by the dump.
    void launcher_already_owner_completes()
    {
        ProvisioningRig rig("demo");
        rig.publish_super_admin();
        // Set before the run, so that "dpm set-device-owner" is answered with "already set" and
        // the run has to find out who the owner is.
        rig.phone.setDeviceOwner(kComponent);
        rig.t.app->setup->start_install();
        QVERIFY(wait_row(rig, 6, "Ready"));
        QCOMPARE(words(rig.t.app->setup->_wizard), (QStringList{"Done", "Done", "Done", "Done", "Done", "Ready"}));
        const QStringList calls = rig.calls();
        // The dump has to come after the command that was answered "already". If it was never
        // sent, indexOf() gives -1 and the check fails as well.
        QVERIFY(calls.indexOf("shell dumpsys device_policy") > calls.indexOf("shell dpm set-device-owner " + kComponent));
    }

    void app_that_cannot_be_opened_still_completes()
    {
        ProvisioningRig rig("demo");
        // The last line gives the package no screen to open, so it installs and becomes owner as
        // usual and only the launch fails.
        rig.publish_super_admin("package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\nno_launcher=1\n");
        rig.t.app->setup->start_install();
        QVERIFY(wait_row(rig, 6, "Ready"));
        WizardWindow* w = rig.t.app->setup->_wizard;
        // rows[4] is step 5, opening the app. It ends as a warning and not a failure, because the
        // phone is configured by then; the last row still reaches Ready and the reboot stays on
        // offer.
        QCOMPARE(w->rows[4].word->text(), QString("Warning"));
        QCOMPARE(w->rows[4].mark->text(), QString("\u26A0"));
        QVERIFY(TestApp::wait_for([&] { return w->reboot_button->isEnabled(); }));
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->shown().isEmpty(); }));
        // The hint to open the app by hand must outlast the end of the run, in place of the usual
        // "App opened!" line.
        QCOMPARE(w->status_label->text(), QString("Could not open app automatically. Open it manually on the device."));
    }

    // Closing while the run works asks first; unanswered (Cancel) the window stays. Kept, the
    // window closes and the run goes on, and until it ends no second run starts on the phone: no
    // wizard, none of the Setup page's launcher actions.
    void closing_mid_run_and_keeping_it_running()
    {
        ProvisioningRig rig("demo");
        rig.publish_super_admin();
        // The install is slowed, not refused: the exit code is 0 and the package still ends up on
        // the phone. The delay keeps step 3 at "Working..." long enough to close the window in it.
        rig.phone.addFault(PhoneSim::Fault{"install *", 0, "", 3.0, 1, "", true});
        rig.t.app->setup->start_install();
        QPointer<WizardWindow> first = rig.t.app->setup->_wizard;
        rig.t.app->setup->start_install_normal(); // its run holds the phone: refused
        QCOMPARE(rig.t.app->setup->_wizard.data(), first.data());
        QVERIFY(wait_row(rig, 3, "Working..."));
        // No button answer is prepared yet, so this first close counts as cancelled. The recorded
        // entry is the question followed by its buttons, one per line.
        first->close();
        QVERIFY(first && first->isVisible());
        QCOMPARE(rig.t.dialogs->texts("buttons"), QStringList{"Stop the setup of 28141FDH2000AB?\nStop it\nKeep it running"});
        rig.t.dialogs->answer_button("Keep it running");
        first->close();
        // The flag drops as soon as the window closes, while the object itself is deleted later
        // and has to be waited for.
        QVERIFY(!rig.t.app->setup->_wizard_open);
        QVERIFY(TestApp::wait_for([&] { return first.isNull(); }));

        const QString line = "A provisioning run is still working on 28141FDH2000AB";
        rig.t.app->setup->start_install_normal();
        QVERIFY(!rig.t.app->setup->_wizard_open);
        rig.t.app->setup->close_brenvo_app();
        rig.t.app->setup->reboot_device();
        rig.t.app->setup->set_as_home_launcher();
        // The second wizard while the first was open, then three more asks after it was hidden.
        QCOMPARE(rig.t.dialogs->texts("error"), QStringList({line, line, line, line, line}));
        QCOMPARE(rig.t.log_messages().filter(line).size(), 5);

        // The run goes on and still refreshes the Setup page.
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->session()->brenvo_installed.load(); }, 30000));
        // Only after the drain is the run over. The checks below look for things it must not have
        // done, and the new wizard at the end needs the phone free.
        QVERIFY(rig.t.drain());
        QVERIFY(rig.t.dialogs->texts("info").isEmpty()); // no "Setup Complete" for a closed window
        QCOMPARE(rig.phone.deviceOwner(), kComponent);
        const QStringList calls = rig.calls();
        // The refused actions must leave no trace on the phone: no app stopped, no home settings
        // opened, no reboot.
        QVERIFY(calls.filter("force-stop").isEmpty() && calls.filter("HOME_SETTINGS").isEmpty());
        QCOMPARE(rig.phone.rebootCount(), 0);
        rig.t.app->setup->start_install_normal();
        QVERIFY(rig.t.app->setup->_wizard_open);
    }

    // "Stop it": the install under way is not killed, verification is switched back on, then
    // nothing more is sent; the window stays to show where the run stopped.
    void closing_mid_run_and_stopping_it()
    {
        ProvisioningRig rig("demo");
        rig.publish_super_admin();
        rig.phone.addFault(PhoneSim::Fault{"install *", 0, "", 4.0, 1, "", true});
        rig.t.app->setup->start_install();
        QPointer<WizardWindow> w = rig.t.app->setup->_wizard;
        // Waits for the install command itself, so that the stop is asked for after the install
        // was sent and not before it.
        QVERIFY(TestApp::wait_for([&] { return !rig.calls().filter(QRegularExpression("^install ")).isEmpty(); }, 30000));
        rig.t.dialogs->answer_button("Stop it");
        w->close();
        QVERIFY(w && w->isVisible());
        // The install under way is allowed to finish, so step 3 still ends as Done and the stop
        // shows at the next step. The longer limit leaves room for the delay.
        QVERIFY(wait_row(rig, 4, "Stopped at Activating Super Admin", 30000));
        QVERIFY(rig.t.drain());
        QCoreApplication::processEvents();
        QCOMPARE(words(w), (QStringList{"Done", "Done", "Done", "Stopped at Activating Super Admin", "Pending", "Pending"}));
        QCOMPARE(w->rows[3].mark->text(), QString("\u26A0"));
        QCOMPARE(w->status_label->text(), QString("Stopped"));
        QCOMPARE(w->progress->maximum(), 1);
        QVERIFY(!w->reboot_button->isEnabled());
        QVERIFY(rig.phone.isPackageInstalled("com.halvencor.brenvolauncher"));
        QVERIFY(rig.phone.deviceOwner().isEmpty());
        const QStringList calls = rig.calls();
        // indexOf() with an expression has to match the whole entry, hence the ".*" for the
        // options and file name. It gives -1 when nothing matches, which is ruled out before the
        // position is used.
        const qsizetype install = calls.indexOf(QRegularExpression("install .*"));
        QVERIFY(install >= 0);
        // The two calls right after the install have to be the ones that switch verification back
        // on; stopping must not skip them.
        QCOMPARE(calls.mid(install + 1, 2), (QStringList{"shell settings put global verifier_verify_adb_installs 1",
                                                         "shell settings put global package_verifier_enable 1"}));
        QCOMPARE(calls.filter(QRegularExpression("^install ")).size(), 1);
        // Neither the owner command nor the launch may follow, as both belong to steps after the
        // stop.
        QVERIFY(calls.filter(QRegularExpression("^shell (dpm|monkey) ")).isEmpty());
        QVERIFY(rig.t.dialogs->texts("info").isEmpty());
        // Stopped, it closes without a question, and the phone is free again.
        w->close();
        QVERIFY(TestApp::wait_for([&] { return w.isNull(); }));
        // Still the one question from the first close: with the run ended, the second close asked
        // nothing.
        QCOMPARE(rig.t.dialogs->texts("buttons").size(), 1);
        rig.t.app->setup->start_install_normal();
        QVERIFY(rig.t.app->setup->_wizard_open);
    }

    void no_phone_no_window()
    {
        ProvisioningRig rig("demo");
        // The phone is dropped before the start, so the wizard has to be refused with the error
        // alone, before a window is made.
        drop_phone(*rig.t.app);
        rig.t.app->setup->start_install();
        QVERIFY(!rig.t.app->setup->_wizard_open);
        QCOMPARE(rig.t.dialogs->texts("error"), QStringList{"No device connected.\nPlease connect your phone first."});
    }
};

QTEST_MAIN(TestInstallWizard)
#include "test_install_wizard.moc"
