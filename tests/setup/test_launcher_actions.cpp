// The launcher app actions against the simulated phone.
#include "ui/icon_grid_cell.h"
#include "operations/app_verification.h"
#include "security/security_page.h"
#include "setup/setup_page.h"
#include "setup/recipe_editor.h"
#include "setup/setup_page_probe.h"
#include "setup/wizard_fixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Also the argument the uninstall test expects after "shell pm uninstall ", so the value must
// match the package the code under test works on.
const QString kPkg = "com.halvencor.brenvolauncher";
// Package and receiver class joined by a slash, the form in which the simulated phone reports its
// device owner. The part before the slash must stay equal to kPkg.
const QString kComponent = "com.halvencor.brenvolauncher/com.halvencor.brenvolauncher.DeviceAdminReceiver";
} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// test of the same name. Each test builds its own ProvisioningRig, so packages, faults, queued
// answers and recorded commands do not carry over. The usual course is to prepare the phone, queue
// the dialog answers, call one action, wait for its log line, then check commands, boxes and phone
// state. Checks that something did not happen mostly come after drain(), because before it a late
// command or box could still be on its way.
class TestLauncherActions : public QObject {
    Q_OBJECT
private slots:
    // Runs the action twice on one rig: first with no launcher coming back, then with exactly one,
    // so that the count and the follow-up step can be told apart.
    void restore_launcher_counts_what_came_back()
    {
        ProvisioningRig rig;
        // Every stock launcher answers "not installed" and refuses enable...
        rig.phone.addFault("shell pm install-existing *", 1, "", 0, 0, "Package x doesn't exist\n");
        rig.phone.addFault("shell pm enable *", 1, "Error: unknown package\n");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->restore_default_launcher();
        QVERIFY(rig.t.wait_for_log("No default launcher found to restore"));
        QVERIFY(rig.t.drain());
        // With nothing restored there is no launcher to choose, so the phone's home settings must
        // stay closed.
        QVERIFY(rig.calls().filter("HOME_SETTINGS").isEmpty());

        // ... then one comes back by install-existing: counted, no enable sent for it.
        rig.phone.clearFaults();
        // The first pass left its own commands in the record. Without this the check below that no
        // enable was sent for com.miui.home would look at those too.
        rig.phone.clearCalls();
        // This package also matches the wildcard fault added next. The test needs the specific
        // answer to win for com.miui.home, so keep it ahead of the wildcard.
        rig.phone.addFault("shell pm install-existing com.miui.home", 0, "", 0, 0,
                           "Package com.miui.home installed for user: 0\n");
        rig.phone.addFault("shell pm install-existing *", 1, "", 0, 0, "Package x doesn't exist\n");
        rig.phone.addFault("shell pm enable *", 1, "Error\n");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->restore_default_launcher();
        QVERIFY(rig.t.wait_for_log("Select your preferred launcher on device"));
        QVERIFY(rig.t.log_messages().contains("Reinstalled: com.miui.home"));
        QVERIFY(rig.t.log_messages().contains("Restored 1 launcher(s)"));
        // The reinstall already brought the package back; enable is the fallback for packages that
        // install-existing could not restore.
        QVERIFY(!rig.calls().contains("shell pm enable com.miui.home"));
        QVERIFY(rig.calls().contains("shell am start -a android.settings.HOME_SETTINGS"));
    }

    // "already" is the phone's answer for any device owner: the device-policy dump decides.
    void enable_superadmin_outcomes_data()
    {
        // An empty owner means the phone starts without one, and an empty answer leaves the reply
        // to set-device-owner to the simulated phone. The boxes column is the number of info boxes
        // expected, not of all dialogs.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("owner");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<int>("boxes");
        const QString kiosk = "com.example.kiosk/com.example.kiosk.AdminReceiver";
        // The one row that ends with a new owner, and the one that shows an info box.
        QTest::newRow("set") << "demo" << "" << "" << "Super Admin set! Please reboot the device." << 1;
        QTest::newRow("accounts") << "demo-accounts" << "" << "" << "Failed: Remove all accounts first" << 0;
        // The reply holds both "account" and "already". The account problem must win, since it is
        // what the user has to solve first.
        QTest::newRow("account before already") << "demo" << "" << "Error: account present, owner already set\n"
                                                << "Failed: Remove all accounts first" << 0;
        // The capitals in ALREADY keep the outcome from hanging on the letter case of the phone's
        // reply.
        QTest::newRow("already") << "demo" << kComponent << "java.lang.IllegalStateException: device owner is ALREADY set.\n"
                                 << "Super Admin already set!" << 0;
        // Same owner as the row before, but with the simulated phone's own refusal instead of a
        // scripted one.
        QTest::newRow("already, the launcher") << "demo" << kComponent << "" << "Super Admin already set!" << 0;
        // The message names the package alone: "com.example.kiosk/com.example.kiosk.AdminReceiver"
        // is cut at the slash to "com.example.kiosk".
        QTest::newRow("already, another app") << "demo" << kiosk << "" << "Another app is device owner: com.example.kiosk"
                                              << 0;
        // The launcher is in fact the owner here, but with the dump failing nothing proves it. So
        // the log repeats the phone's own words, without their line break, followed by advice that
        // fits any owner.
        QTest::newRow("already, dump unreadable")
            << "demo" << kComponent << "device owner is already set\n"
            << "Failed: device owner is already set \u2014 An app is already device owner: remove it from that app, or "
               "factory-reset the phone."
            << 0;
    }
    // Sets up the phone from the row, runs the action once, then compares the log line, the number
    // of info boxes and the owner the phone ends up with.
    void enable_superadmin_outcomes()
    {
        QFETCH(QString, profile);
        QFETCH(QString, owner);
        QFETCH(QString, answer);
        QFETCH(QString, logged);
        ProvisioningRig rig(profile);
        rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        // Joined to kPkg with a slash, this receiver gives kComponent, the owner that the "set"
        // row expects at the end.
        rig.phone.setPackageValue(kPkg, "admin_receiver", "com.halvencor.brenvolauncher.DeviceAdminReceiver");
        rig.phone.setDeviceOwner(owner);
        if (!answer.isEmpty())
            rig.phone.addFault("shell dpm set-device-owner *", 255, answer);
        // The fault is chosen by the row's name, so renaming the "dump unreadable" row would
        // silently turn it into an ordinary "already" case.
        if (QString(QTest::currentDataTag()).contains("unreadable"))
            rig.phone.addFault("shell dumpsys device_policy", 1, "Can't find service: device_policy\n");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->set_device_owner();
        QVERIFY(rig.t.wait_for_log(logged));
        QVERIFY(rig.t.drain());
        // Handles events still queued after the drain, so that a box about to be shown is counted
        // below.
        QCoreApplication::processEvents();
        QTEST(int(rig.t.dialogs->texts("info").size()), "boxes");
        // In the "set" row the phone must now name the launcher. In the others the owner must be
        // what it was before: empty for the account rows, kiosk or launcher for the rest.
        QCOMPARE(rig.phone.deviceOwner(), owner.isEmpty() && QTest::currentDataTag() == QString("set") ? kComponent : owner);
        // Finding a foreign owner takes a read of the device-policy dump, and the line must be
        // logged as an error rather than as a harmless "already set".
        if (QString(QTest::currentDataTag()).contains("another app")) {
            QVERIFY(rig.calls().contains("shell dumpsys device_policy"));
            for (const auto& [msg, level] : rig.t.app->log_snapshot())
                if (msg == logged)
                    QCOMPARE(level, LogLevel::Error);
        }
    }

    // A second user or a work profile: Android refuses with "... already several users ...".
    void enable_superadmin_with_a_work_profile()
    {
        ProvisioningRig rig;
        rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        rig.phone.setPackageValue(kPkg, "admin_receiver", "com.halvencor.brenvolauncher.DeviceAdminReceiver");
        // The extra user alone makes the simulated phone refuse; no fault is scripted in this
        // test.
        rig.phone.addUser(10, "Work profile", "1030");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->set_device_owner();
        // Searches for a part of the line, because the rest of it is the phone's own wording.
        QVERIFY(TestApp::wait_for([&] { return !rig.t.log_messages().filter("several users on the device").isEmpty(); }));
        QVERIFY(rig.t.drain());
        // The refusal contains the word "already", yet there is no owner. Taking it for "Super
        // Admin already set!" would tell the user the opposite of the truth.
        QVERIFY(rig.t.log_messages().filter("already set").isEmpty());
        // The anchor counts lines that begin with "Failed: ", so the refusal must be reported once
        // and not repeated by a second handler.
        QVERIFY(rig.t.log_messages().filter(QRegularExpression("^Failed: ")).size() == 1);
        QVERIFY(rig.phone.deviceOwner().isEmpty());
    }

    // The app stays device owner after being asked to give it up, so the uninstall has to stop
    // with an explanation instead of sending a command to remove the package.
    void uninstall_of_a_device_owner_that_ignores_the_broadcast()
    {
        ProvisioningRig rig;
        rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        rig.phone.setDeviceOwner(kComponent);
        rig.phone.setPackageFlag(kPkg, "ignores_clear_owner");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->uninstall_brenvo();
        QVERIFY(rig.t.wait_for_log("Cannot remove Super Admin remotely. Remove it from the app first."));
        // The box is waited for separately, since the log line can arrive before it.
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->texts("error").isEmpty(); }));
        QVERIFY(rig.t.dialogs->texts("error").first().startsWith("Cannot uninstall while Super Admin is active."));
        QVERIFY(rig.calls().filter("pm uninstall").isEmpty());
        QVERIFY(rig.phone.isPackageInstalled(kPkg));
    }

    // Counterpart of the test above: without the ignore flag the app gives up ownership, and the
    // uninstall can go through.
    void uninstall_of_a_device_owner_that_obeys()
    {
        ProvisioningRig rig;
        rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        rig.phone.setDeviceOwner(kComponent);
        // Set to true beforehand so that finding it false at the end shows the action cleared it,
        // not that it started out false.
        rig.t.app->session()->brenvo_installed = true;
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->uninstall_brenvo();
        QVERIFY(rig.t.wait_for_log("Brenvo uninstalled!"));
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->texts("info").isEmpty(); }));
        QCOMPARE(rig.t.dialogs->texts("info").first(), QString("Brenvo has been uninstalled."));
        QVERIFY(!rig.t.app->session()->brenvo_installed);
        QVERIFY(!rig.phone.isPackageInstalled(kPkg));
        const QStringList calls = rig.calls();
        // Ownership has to be given up before the package is removed. The pattern has .* at both
        // ends because a list search by regular expression matches whole entries.
        QVERIFY(calls.indexOf(QRegularExpression(".*CLEAR_DEVICE_OWNER.*")) < calls.indexOf("shell pm uninstall " + kPkg));
    }

    // The kind column selects which dialogs to wait for, while title and text are the full wording
    // of the closing box.
    void remove_super_admin_data()
    {
        QTest::addColumn<bool>("app_obeys");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("app gives it up") << true << "Super Admin removed!" << "info" << "Success"
                                         << "Super Admin removed!";
        QTest::newRow("app ignores the broadcast")
            << false << "Could not remove remotely." << "warning" << "Cannot Remove Remotely"
            << "The app must remove device owner from within.\n\nOptions:\n1. Open Brenvo Admin Panel on device\n"
               "   and remove Super Admin from settings\n\n2. Factory reset the device";
    }
    // The outcome follows from whether the owner is really gone after the broadcast, not from the
    // broadcast having been sent: both rows send the same command and end differently.
    void remove_super_admin()
    {
        QFETCH(bool, app_obeys);
        QFETCH(QString, logged);
        QFETCH(QString, kind);
        ProvisioningRig rig;
        rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        rig.phone.setDeviceOwner(kComponent);
        if (!app_obeys)
            rig.phone.setPackageFlag(kPkg, "ignores_clear_owner");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->remove_device_owner();
        QVERIFY(rig.t.wait_for_log(logged));
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->texts(kind).isEmpty(); }));
        // The list of dialogs is in order of appearance: the last one is the outcome, and the
        // first, checked below, is the question asked before anything was sent.
        const auto last = rig.t.dialogs->shown().last();
        QTEST(last.title, "title");
        QTEST(last.text, "text");
        QCOMPARE(rig.t.dialogs->shown().first().text,
                 QString("Remove Super Admin?\n\nYou can restore it later using 'Set Super Admin'\nin the Device Manager "
                         "(requires no accounts on device).\n\nContinue?"));
        // The session flag and the phone must agree. With app_obeys true the flag is false and the
        // owner empty; with it false the flag stays true and the owner remains.
        QCOMPARE(rig.t.app->session()->is_device_owner.load(), !app_obeys);
        QCOMPARE(rig.phone.deviceOwner().isEmpty(), app_obeys);
        const QStringList calls = rig.calls();
        QVERIFY(calls.contains("shell am broadcast -a com.halvencor.brenvolauncher.CLEAR_DEVICE_OWNER -n " + kComponent));
        // Giving up Super Admin must leave the app itself installed.
        QVERIFY(calls.filter("pm uninstall").isEmpty());
    }

    // Only a re-check that read the dump proves the removal: a failing check or a phone
    // unplugged during the wait leaves the owner flag set and shows no box.
    void remove_super_admin_unconfirmed_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("re-check fails") << "fault";
        QTest::newRow("phone unplugged during the wait") << "unplugged";
    }
    // Both rows reach the point where the broadcast is out but its effect cannot be read back, one
    // through a failing dump and one through a lost phone.
    void remove_super_admin_unconfirmed()
    {
        QFETCH(QString, how);
        ProvisioningRig rig;
        rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        rig.phone.setDeviceOwner(kComponent);
        rig.phone.setPackageFlag(kPkg, "ignores_clear_owner");
        // Set by hand so that the check at the end can show the flag was left alone.
        rig.t.app->session()->is_device_owner = true;
        if (how == "fault")
            rig.phone.addFault("shell dumpsys device_policy", 1, "Can't find service: device_policy\n");
        if (how == "unplugged") {
            // Passing through means the broadcast still reaches the phone. The one-second delay
            // only opens a window in which the phone can be taken away before the re-check.
            PhoneSim::Fault slow_broadcast;
            slow_broadcast.glob = "shell am broadcast *";
            slow_broadcast.passThrough = true;
            slow_broadcast.delaySeconds = 1;
            rig.phone.addFault(slow_broadcast);
        }
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->remove_device_owner();
        if (how == "unplugged") {
            // The phone goes while the broadcast is on its way, before the re-check.
            QVERIFY(TestApp::wait_for([&] { return rig.calls().filter("CLEAR_DEVICE_OWNER").size() == 1; }));
            rig.phone.clearDevices();
        }
        // A phone that left ends the action with the one line that says so.
        QVERIFY(rig.t.wait_for_log(how == "unplugged" ? "Stopped: phone 28141FDH2000AB was disconnected"
                                                      : "Could not confirm that Super Admin was removed"));
        QVERIFY(rig.t.drain());
        // The checks below are about boxes that must not appear, so pending events are handled
        // first.
        QCoreApplication::processEvents();
        QVERIFY(rig.t.app->session()->is_device_owner);
        QVERIFY(rig.t.dialogs->texts("info").isEmpty());
        QVERIFY(rig.t.dialogs->texts("warning").isEmpty());
        QVERIFY(!rig.t.log_messages().contains("Super Admin removed!"));
    }

    // Answers are used up in the order they are queued, and a question without a queued answer
    // counts as No. The sequence of answers below therefore decides how far each call gets.
    void confirmations_guard_the_destructive_actions()
    {
        ProvisioningRig rig;
        // Factory reset needs two Yes answers; a No to either sends nothing.
        rig.t.dialogs->answer_yes_no(true);
        rig.t.dialogs->answer_yes_no(false);
        rig.t.app->setup->factory_reset_device();
        // This No meets the first question of the second call, so its second question is not
        // asked.
        rig.t.dialogs->answer_yes_no(false);
        rig.t.app->setup->factory_reset_device();
        QVERIFY(rig.t.drain());
        QVERIFY(rig.calls().filter("MASTER_CLEAR").isEmpty());
        // Two questions from the first call and one from the second make three.
        QCOMPARE(rig.t.dialogs->shown().size(), 3);
        rig.t.dialogs->answer_yes_no(true);
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->factory_reset_device();
        // The shell may not send the protected broadcast: the refusal is said, and the guided
        // reset offered (declined here: no queued answer).
        QVERIFY(TestApp::wait_for([&] {
            // The text stops at "pid=" because the process number after it is not fixed.
            return !rig.t.log_messages()
                        .filter("Factory reset could not be started from the computer: Security exception: Permission "
                                "Denial: not allowed to send broadcast android.intent.action.MASTER_CLEAR from pid=")
                        .isEmpty();
        }));
        QVERIFY(rig.t.drain());
        QCoreApplication::processEvents();
        // Both answers were Yes, so this time the command did go out; it was the phone that
        // refused it, and success must not be claimed.
        QVERIFY(rig.calls().contains("shell am broadcast -a android.intent.action.MASTER_CLEAR"));
        QVERIFY(!rig.t.log_messages().contains("Factory reset initiated. Device will restart."));
        QCOMPARE(rig.t.dialogs->shown().last().title, QString("Factory Reset"));
        QVERIFY(rig.t.dialogs->shown().last().text.startsWith("Factory reset could not be started from the computer."));
    }

    // A phone that accepted the broadcast (a build that lets the shell send it): the one success line.
    void factory_reset_broadcast_delivered()
    {
        ProvisioningRig rig;
        // The fault mechanism also scripts success: exit code 0 with the "Broadcast completed"
        // text replaces the refusal the simulated phone gives by itself.
        rig.phone.addFault("shell am broadcast -a android.intent.action.MASTER_CLEAR", 0, "", 0, 1,
                           "Broadcasting: Intent { act=android.intent.action.MASTER_CLEAR flg=0x400000 }\nBroadcast completed: result=0\n");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->factory_reset_device();
        QVERIFY(rig.t.wait_for_log("Factory reset initiated. Device will restart."));
    }

    // The results are checked right after the calls, without waiting, so the refusals must come
    // before any work is handed to the background.
    void without_a_phone()
    {
        ProvisioningRig rig;
        drop_phone(*rig.t.app);
        rig.t.app->setup->reboot_device(); // nothing at all
        QVERIFY(rig.t.dialogs->shown().isEmpty());
        QCOMPARE(rig.phone.rebootCount(), 0);
        rig.t.app->setup->factory_reset_device();
        rig.t.app->setup->close_brenvo_app();
        rig.t.app->setup->set_as_home_launcher();
        // Three boxes for three actions: the reboot above adds none.
        QCOMPARE(rig.t.dialogs->texts("error"), (QStringList{"No device connected", "No device connected", "No device connected"}));
        QVERIFY(rig.calls().isEmpty());
    }

    // Calls the action twice on one rig, before and after the package is added, so the installed
    // app is the only thing that changes between refusal and success.
    void set_as_home_needs_the_launcher()
    {
        ProvisioningRig rig;
        rig.t.app->setup->set_as_home_launcher();
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->texts("error").isEmpty(); }));
        QCOMPARE(rig.t.dialogs->texts("error"), QStringList{"Brenvo app is not installed.\nInstall the APK first from the Setup tab."});
        rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-normal");
        rig.t.app->setup->set_as_home_launcher();
        QVERIFY(rig.t.wait_for_log("Home app settings opened on device \u2014 select Brenvo as default"));
    }

    // Walks through several actions on one rig, so the order matters: the reboot count and the
    // number of log lines build on what ran before.
    void close_reboot_and_stock_launcher_switch()
    {
        ProvisioningRig rig;
        rig.t.app->setup->close_brenvo_app();
        QVERIFY(rig.t.wait_for_log("Brenvo app closed"));
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->reboot_device();
        QCOMPARE(rig.phone.rebootCount(), 1);
        QVERIFY(rig.t.log_messages().contains("Reboot command sent"));
        // A bridge that has gone away ends the action with one line that says why (and does not
        // bring the program down); no "Reboot command sent" claims it.
        const int lines = int(rig.t.log_messages().size());
        // An empty directory as the whole PATH means the bridge program cannot be found, so
        // starting it fails.
        QTemporaryDir empty;
        qputenv("PATH", QFile::encodeName(empty.path()));
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->reboot_device();
        QCOMPARE(int(rig.t.log_messages().size()), lines + 1);
        QVERIFY2(rig.t.log_messages().last().startsWith("Reboot failed: "), qPrintable(rig.t.log_messages().last()));
        // PATH belongs to the whole process. It must be put back and the simulated phone activated
        // again before the launcher steps below can reach a phone.
        qputenv("PATH", rig.saved_path);
        rig.phone.activate();

        // Read before anything is disabled. The first entry is then followed through both
        // switches: false disables it, true enables it again.
        const QStringList present = rig.t.app->security->get_installed_launchers(rig.t.app->take_phone());
        QVERIFY(!present.isEmpty());
        rig.t.app->security->toggle_default_launcher(false);
        QVERIFY(rig.t.wait_for_log("Disabled: " + present.first()));
        QVERIFY(!rig.phone.isPackageEnabled(present.first()));
        rig.t.app->security->toggle_default_launcher(true);
        QVERIFY(rig.t.wait_for_log("Enabled: " + present.first()));
        QVERIFY(rig.phone.isPackageEnabled(present.first()));
    }

    // Clicks the cells instead of calling the methods, which checks that each caption is wired to
    // the right action.
    void grid_items_reach_their_actions()
    {
        ProvisioningRig rig;
        rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-normal");
        apply_state(rig.t.app, true, true, "normal", false);
        // Finds the cell by its accessible name and clicks its image. It returns false when the
        // grid has no such caption, so a renamed or missing cell fails the check around the call.
        auto press = [&](QWidget* grid, const QString& caption) {
            for (QWidget* cell : grid_cells(grid))
                if (auto* c = qobject_cast<IconGridCell*>(cell); c && c->accessibleName() == caption) {
                    QTest::mouseClick(c->image_label(), Qt::LeftButton);
                    return true;
                }
            return false;
        };
        QVERIFY(press(rig.t.app->setup->configure_grid, "Close App"));
        QVERIFY(rig.t.wait_for_log("Brenvo app closed"));
        QVERIFY(press(rig.t.app->setup->adv_grid, "Set Default Launcher"));
        QVERIFY(rig.t.wait_for_log("Home app settings opened on device \u2014 select Brenvo as default"));
        QVERIFY(press(rig.t.app->setup->adv_grid, "Disable Launcher"));
        // The launcher disabled depends on what the phone has, so just the start of the line is
        // matched.
        QVERIFY(TestApp::wait_for([&] { return !rig.t.log_messages().filter(QRegularExpression("^Disabled: ")).isEmpty(); }));
        QVERIFY(press(rig.t.app->setup->adv_grid, "Factory Reset")); // asks first; unanswered means No
        QVERIFY(press(rig.t.app->setup->configure_grid, "Restore Launcher"));
        QVERIFY(press(rig.t.app->setup->configure_grid, "Uninstall Brenvo"));
        QVERIFY(press(rig.t.app->setup->adv_grid, "Reboot Device"));
        QVERIFY(rig.t.drain());
        QStringList titles;
        for (const auto& s : rig.t.dialogs->shown())
            titles << s.title;
        // One title for each of the last four presses, in order: factory reset, restore,
        // uninstall, reboot. The three earlier presses, close, set default and disable, must have
        // asked nothing.
        QCOMPARE(titles, (QStringList{"\u26A0 Factory Reset", "Confirm", "Confirm", "Confirm"}));
        QCOMPARE(rig.phone.rebootCount(), 0);
        QVERIFY(rig.phone.isPackageInstalled(kPkg));
    }

    // While a provisioning run holds the phone, every action that changes it is refused before
    // any question and any command, with its one line logged and shown; reading the phone (a
    // recipe's capture) goes on, and the refusal ends with the run's claim.
    void a_provisioning_run_refuses_the_changing_actions()
    {
        ProvisioningRig rig;
        rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        const QString line = "A provisioning run is still working on 28141FDH2000AB";
        // Pointers to member functions let one loop put all actions through the same checks; the
        // name goes into the failure messages. A new action that changes the phone needs a row
        // here.
        const struct {
            const char* name;
            void (SetupPage::*action)();
        } cases[] = {
            {"close app", &SetupPage::close_brenvo_app},
            {"set as home", &SetupPage::set_as_home_launcher},
            {"factory reset", &SetupPage::factory_reset_device},
            {"reboot", &SetupPage::reboot_device},
            {"enable Superadmin", &SetupPage::set_device_owner},
            {"restore launcher", &SetupPage::restore_default_launcher},
            {"uninstall", &SetupPage::uninstall_brenvo},
            {"remove Superadmin", &SetupPage::remove_device_owner},
            {"apply recipe", &SetupPage::apply_recipe_to_current},
            {"Super Admin wizard", &SetupPage::start_install},
            {"Normal wizard", &SetupPage::start_install_normal},
        };
        SetupPage& setup = *rig.t.app->setup;
        // Holding this pointer is holding the phone. The claim lasts until the reset() further
        // down, so it must outlive the loop and the capture.
        std::shared_ptr<void> claim = rig.t.app->sessions->claim("28141FDH2000AB");
        QVERIFY(claim);
        // Drops commands recorded while the rig was set up, since the loop requires the record to
        // be empty.
        rig.phone.clearCalls();
        for (const auto& c : cases) {
            // Counted afresh for each action, so that exactly one new box and one new log line are
            // credited to it.
            const qsizetype boxes = rig.t.dialogs->shown().size();
            const qsizetype lines = rig.t.log_messages().filter(line).size();
            (setup.*c.action)(); // a question, were one asked, would go unanswered: No
            QVERIFY2(rig.t.drain(), c.name);
            QCoreApplication::processEvents();
            QVERIFY2(rig.t.dialogs->shown().size() == boxes + 1, c.name);
            QCOMPARE(rig.t.dialogs->shown().last().kind, QString("error"));
            QCOMPARE(rig.t.dialogs->shown().last().text, line);
            QVERIFY2(rig.t.log_messages().filter(line).size() == lines + 1, c.name);
            QVERIFY2(rig.calls().isEmpty(), qPrintable(QString(c.name) + ": " + rig.calls().join(", ")));
            // The two wizard entries must be refused before the wizard is marked open.
            QVERIFY2(!setup._wizard_open, c.name);
        }
        QCOMPARE(rig.phone.rebootCount(), 0);

        const qsizetype boxes = rig.t.dialogs->shown().size();
        // Capture works under the same claim that blocked the actions above, and the box count
        // must not grow.
        setup.start_recipe_capture(rig.t.app->root);
        QVERIFY(TestApp::wait_for([&] { return !setup._recipe_editor.isNull(); }));
        QVERIFY(rig.t.log_messages().contains("28141FDH2000AB: reading the phone into a recipe"));
        QCOMPARE(rig.t.dialogs->shown().size(), boxes);
        setup._recipe_editor->close();

        // Releases the phone. Closing the app, refused in the first row of the table, must now
        // work and show no further error.
        claim.reset();
        setup.close_brenvo_app();
        QVERIFY(rig.t.wait_for_log("Brenvo app closed"));
        QCOMPARE(rig.t.dialogs->shown().size(), boxes);
    }

    // Comparing the whole list fixes the order and also rules out extra commands: the same two
    // settings are written in the same order, first to 0 and then to 1.
    void verification_switch_order()
    {
        ProvisioningRig rig;
        disable_app_verification(*rig.t.app->bridge, rig.t.app->take_phone());
        enable_app_verification(*rig.t.app->bridge, rig.t.app->take_phone());
        QCOMPARE(rig.calls(), (QStringList{"shell settings put global verifier_verify_adb_installs 0",
                                           "shell settings put global package_verifier_enable 0",
                                           "shell settings put global verifier_verify_adb_installs 1",
                                           "shell settings put global package_verifier_enable 1"}));
    }
};

// Supplies main() with an application object and runs the slots. The moc file is included after it
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestLauncherActions)
#include "test_launcher_actions.moc"
