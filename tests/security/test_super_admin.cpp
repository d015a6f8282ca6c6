// The Super Admin card against the simulated phone: shown by the status refresh, the command
// buttons, and the guided factory reset.
#include "ui/palette.h"
#include "device/device_tracker.h"
#include "security/security_page.h"
#include "setup/setup_page.h"
#include "setup/wizard_fixture.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include "support/fixture_text.h"

#include <QTest>

namespace {
const QString kPkg = "com.halvencor.brenvolauncher";
// Package, slash, full class name: the form in which the simulated phone is told its device owner.
// add_brenvo() gives the same class as the package's admin_receiver, so the two have to change
// together.
const QString kComponent = kPkg + "/" + kPkg + ".DeviceAdminReceiver";
const QString kSettings = "com.android.settings";

// Sets the owner on both paths: with owner false an empty string is written, so an owner set
// before the call is overwritten and does not linger.
void add_brenvo(PhoneSim& phone, bool owner)
{
    phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
    phone.setPackageValue(kPkg, "admin_receiver", kPkg + ".DeviceAdminReceiver");
    phone.setDeviceOwner(owner ? kComponent : QString());
}

// The card's own shown/hidden state (the Security page itself is not the page on screen).
bool shown(const BrenvoManager*, const QWidget* card)
{
    // isHidden() looks only at the widget's own state. isVisible() would also need every ancestor
    // on screen and would give false here whatever the refresh did.
    return !card->isHidden();
}

// Searches the card at any depth for a button with exactly this caption. No match gives null, so a
// caption changed in the page has to be changed in the tests as well.
QPushButton* sa_button(BrenvoManager* app, const QString& text)
{
    for (QPushButton* b : app->security->sa_section->findChildren<QPushButton*>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

// Each test builds its own rig, so phone state, recorded calls and dialog answers start afresh.
// Answers are put in place before the action that asks for them; the test then waits for a log
// line or a widget state, because the work finishes later than the call that started it. What the
// phone received is checked as well as what the page shows. A slot ending in _data fills the rows
// for the slot of the same name, which Qt Test runs once per row.
class TestSuperAdmin : public QObject {
    Q_OBJECT
private slots:
    void card_follows_the_refresh_after_connect_and_after_removal()
    {
        ProvisioningRig rig;
        SecurityPage& page = *rig.t.app->security;
        // The card starts out shown, so the hiding below is a change made by the refresh and not
        // the state the page was built with.
        QVERIFY(shown(rig.t.app, page.sa_section));
        QCOMPARE(page.sa_status_label->text(), QString("Checking..."));

        // A phone whose owner is not the launcher: the connect follow-up hides the card.
        add_brenvo(rig.phone, false);
        // The tracker's handler is called directly in place of a real connection. The status
        // arrives some time after it returns, hence the polling.
        rig.t.app->device->_on_device_connected();
        QVERIFY(TestApp::wait_for([&] { return !shown(rig.t.app, page.sa_section); }));
        QCOMPARE(page.sa_status_label->text(), QString("Not Active"));
        QVERIFY(page.sa_status_label->styleSheet().contains(ERROR_COLOR));
        // The first connection's work has to end before the owner changes; otherwise a late result
        // for the old owner could be mistaken for the new one.
        QVERIFY(rig.t.drain());

        // The launcher became device owner: the next connection shows the card again.
        rig.phone.setDeviceOwner(kComponent);
        rig.t.app->device->_on_device_connected();
        QVERIFY(TestApp::wait_for([&] { return shown(rig.t.app, page.sa_section); }));
        QCOMPARE(page.sa_status_label->text(), QString("Active"));
        QVERIFY(page.sa_status_label->styleSheet().contains(SUCCESS_COLOR));
        QVERIFY(shown_phone(*rig.t.app)->is_device_owner);
        QVERIFY(rig.t.drain());

        // Removing Super Admin from the card hides it once the removal took effect.
        rig.t.dialogs->answer_yes_no(true);
        // Pressed with the yes already in place. Afterwards four places have to agree: the log,
        // the card, the session's is_device_owner and the phone's own owner.
        sa_button(rig.t.app, "Remove Super Admin")->click();
        QVERIFY(rig.t.wait_for_log("Super Admin removed!"));
        QVERIFY(TestApp::wait_for([&] { return !shown(rig.t.app, page.sa_section); }));
        QVERIFY(!shown_phone(*rig.t.app)->is_device_owner);
        QVERIFY(rig.phone.deviceOwner().isEmpty());
    }

    void refresh_keeps_the_card_when_the_removal_is_refused()
    {
        ProvisioningRig rig;
        add_brenvo(rig.phone, true);
        // With this flag the phone keeps its owner although it is told to clear it, so the page
        // has to notice that the removal did not take effect.
        rig.phone.setPackageFlag(kPkg, "ignores_clear_owner");
        rig.t.app->security->update_security_tab_status();
        QVERIFY(shown(rig.t.app, rig.t.app->security->sa_section));
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->setup->remove_device_owner();
        QVERIFY(rig.t.wait_for_log("Could not remove remotely."));
        QVERIFY(rig.t.drain());
        // A hide that must not happen cannot be waited for. These 150 ms keep the event loop
        // turning after the drain, so that a late refresh would still hide the card before the
        // check.
        QTest::qWait(150);
        QVERIFY(shown(rig.t.app, rig.t.app->security->sa_section));
        QCOMPARE(rig.t.app->security->sa_status_label->text(), QString("Active"));
    }

    // An sdk of 0 stands for a phone whose version was not read, and an empty sent column for a
    // press that must send nothing at all.
    void restriction_buttons_data()
    {
        QTest::addColumn<int>("sdk");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<LogLevel>("level");
        QTest::newRow("safe mode") << 34 << "Block Safe Mode" << "shell settings put global safe_boot_disallowed 1"
                                   << "Block safe mode: OK" << LogLevel::Success;
        // dpm has no restriction commands on Android 10-14: the phone cannot do it this way.
        QTest::newRow("factory reset, Android 14")
            << 34 << "Block Factory Reset" << "shell dpm add-user-restriction no_factory_reset"
            << "Block factory reset: not supported on Android 14" << LogLevel::Warning;
        // The command is still sent here, unlike in the status bar rows for SDK 30 and up: the
        // warning comes after the phone was asked, not instead of asking it.
        QTest::newRow("factory reset, Android 11: unknown, exit 0")
            << 30 << "Unblock Add User" << "shell dpm clear-user-restriction no_add_user"
            << "Unblock add user: not supported on Android 11" << LogLevel::Warning;
        // Global immersive mode went with Android 11: from SDK 30 on nothing is sent.
        QTest::newRow("status bar, Android 10") << 29 << "Disable Status Bar"
                                                << "shell settings put global policy_control immersive.status=*"
                                                << "Disable status bar: OK" << LogLevel::Success;
        QTest::newRow("status bar, Android 14")
            << 34 << "Disable Status Bar" << ""
            << "Disable status bar: not supported on Android 14 through the bridge" << LogLevel::Warning;
        QTest::newRow("status bar back, Android 11")
            << 30 << "Enable Status Bar" << "" << "Enable status bar: not supported on Android 11 through the bridge"
            << LogLevel::Warning;
        // A missing version must not count as "too new": the command goes out as it does for SDK
        // 29.
        QTest::newRow("status bar, version not read") << 0 << "Enable Status Bar"
                                                      << "shell settings put global policy_control null"
                                                      << "Enable status bar: OK" << LogLevel::Success;
    }
    void restriction_buttons()
    {
        QFETCH(int, sdk);
        QFETCH(QString, button);
        QFETCH(QString, sent);
        QFETCH(QString, logged);
        ProvisioningRig rig;
        if (sdk > 0) {
            rig.phone.setAndroidVersion(sdk);
            const QMap<int, QString> release{{29, "10"}, {30, "11"}, {34, "14"}};
            // The session's copy of the properties is set to agree with the simulated phone. The
            // release table knows only 29, 30 and 34; another level would give an empty release,
            // and the "Android 14" part of an expected line would not match.
            rig.t.app->session()->device_info.set({{"ro.build.version.sdk", QString::number(sdk)}, {"ro.build.version.release", release[sdk]}});
        } else {
            // The properties are emptied rather than given an SDK of "0", so the button finds no
            // version entry.
            rig.t.app->session()->device_info.set({});
        }
        // Drops what the setup sent, so that the first recorded call below is the button's own.
        rig.phone.clearCalls();
        QPushButton* b = sa_button(rig.t.app, button);
        QVERIFY(b);
        b->click();
        QVERIFY(rig.t.wait_for_log(logged));
        for (const auto& [msg, lvl] : rig.t.app->log_snapshot())
            if (msg == logged)
                QTEST(lvl, "level");
        QVERIFY(rig.t.drain());
        const QStringList calls = rig.calls();
        // mid(0, 1) of an empty list is empty, so one comparison serves both kinds of row: with
        // sent empty it passes only if no call was made, and the loop below then has nothing to
        // check.
        QCOMPARE(calls.mid(0, 1), sent.isEmpty() ? QStringList() : QStringList({sent}));
        // What follows only reads the setting back.
        for (const QString& call : calls.mid(1))
            QVERIFY2(call.startsWith("shell settings get "), qPrintable(call));
    }

    void restriction_without_a_phone()
    {
        ProvisioningRig rig;
        drop_phone(*rig.t.app);
        rig.phone.clearCalls();
        sa_button(rig.t.app, "Block Install Apps")->click();
        // No answer is prepared for the reset's dialogs: it has to stop at the missing phone
        // before it asks anything. The button and the reset each report the same error, which
        // makes two equal entries.
        rig.t.app->security->sa_factory_reset();
        QCOMPARE(rig.t.dialogs->texts("error"), QStringList({"No device connected", "No device connected"}));
        QVERIFY(rig.t.drain());
        QVERIFY(rig.calls().isEmpty());
    }

    // The tries column counts the explicit "am start -n" commands, whether they opened a screen or
    // not.
    void factory_reset_by_settings_data()
    {
        QTest::addColumn<QString>("activities");
        QTest::addColumn<int>("tries");
        QTest::addColumn<QString>("logged");
        // Both listed screens exist, yet two starts are expected and not three: the missing first
        // one, then the one that opens and ends the search.
        QTest::newRow("first screen missing, second opens")
            << "com.android.settings.ResetDashboardActivity\ncom.android.settings.MasterClear" << 2
            << "Factory reset screen opened";
        // Opens at once only when the phone received the "$" of the name as it is.
        QTest::newRow("first screen there") << "com.android.settings.Settings$FactoryResetActivity" << 1
                                            << "Factory reset screen opened";
        // None of the reset screens exists, so all three starts fail and the general settings
        // screen is the last resort. The test takes tries == 3 as the sign of that case.
        QTest::newRow("no reset screen") << "com.android.settings.Settings" << 3 << "Settings opened - navigate to Reset";
    }
    void factory_reset_by_settings()
    {
        QFETCH(QString, activities);
        QFETCH(int, tries);
        QFETCH(QString, logged);
        ProvisioningRig rig;
        rig.phone.setPackageValue(kSettings, "activities", activities);
        rig.phone.clearCalls();
        rig.t.dialogs->answer_choice("settings");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->security->sa_factory_reset();
        QVERIFY(rig.t.wait_for_log(logged));
        QVERIFY(rig.t.drain());
        const QStringList sent = rig.calls();
        // The Settings app is enabled and installed for the user, and the launcher stopped, before
        // any screen is started. Comparing the first three calls fixes that order.
        QCOMPARE(sent.mid(0, 3), QStringList({"shell pm enable " + kSettings, "shell pm install-existing " + kSettings,
                                              "shell am force-stop " + kPkg}));
        const QStringList screens = sent.filter("shell am start -n ");
        QCOMPARE(screens.size(), tries);
        // The single quotes matter: unquoted, the phone's shell would expand $FactoryResetActivity
        // as an unset variable and be left with ".Settings".
        QCOMPARE(screens.first(), QString("shell am start -n 'com.android.settings/.Settings$FactoryResetActivity'"));
        QCOMPARE(sent.contains("shell am start -a android.settings.SETTINGS"), tries == 3);
        // The dialogs are kept in the order they were shown, so first() is the choice of method
        // and last() the confirmation that follows it.
        const auto question = rig.t.dialogs->shown().first();
        QCOMPARE(question.kind, QString("choice"));
        QCOMPARE(question.title, QString("Factory Reset"));
        QCOMPARE(question.text, QString("WARNING: This will erase ALL data.\nChoose a reset method:\n"
                                        "Via Settings  (opens reset screen on device)\nVia Recovery  (reboots to recovery menu)"));
        QCOMPARE(rig.t.dialogs->shown().last().title, QString("Final Confirmation"));
    }

    void factory_reset_by_recovery()
    {
        ProvisioningRig rig;
        rig.phone.clearCalls();
        rig.t.dialogs->answer_choice("recovery");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->security->sa_factory_reset();
        QVERIFY(rig.t.wait_for_log("Rebooted to recovery"));
        // The whole list is compared, not just its start: this way sends none of the Settings
        // preparation, only the reboot.
        QCOMPARE(rig.calls(), QStringList({"reboot recovery"}));
        QCOMPARE(rig.phone.reboots(), QStringList({"recovery"}));
    }

    // adb refusing the reboot (tests/fixtures/android/adb-reboot-recovery.no-device.stderr.txt):
    // the phone never rebooted.
    void factory_reset_by_recovery_refused()
    {
        ProvisioningRig rig;
        // The reboot command ends with exit code 1 and adb's recorded error text. The log line has
        // to carry that text after its own prefix.
        rig.phone.addFault("reboot recovery", 1, fixture_text("android/adb-reboot-recovery.no-device.stderr.txt"));
        rig.t.dialogs->answer_choice("recovery");
        rig.t.dialogs->answer_yes_no(true);
        rig.t.app->security->sa_factory_reset();
        QVERIFY(rig.t.wait_for_log("Factory reset failed: error: no devices/emulators found"));
        QVERIFY(rig.t.drain());
        QVERIFY(!rig.t.log_messages().contains("Rebooted to recovery"));
        QVERIFY(rig.phone.reboots().isEmpty());
        for (const auto& [msg, lvl] : rig.t.app->log_snapshot())
            if (msg.startsWith("Factory reset failed"))
                QCOMPARE(lvl, LogLevel::Error);
    }

    // The first row gives up at the choice of method, so the yes-no question is never reached and
    // 0 are expected. The second picks recovery and answers no to the one question.
    void factory_reset_cancelled_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("questions");
        QTest::newRow("at the method") << "" << 0;
        QTest::newRow("at the final confirmation") << "recovery" << 1;
    }
    void factory_reset_cancelled()
    {
        QFETCH(QString, choice);
        ProvisioningRig rig;
        rig.phone.clearCalls();
        rig.t.dialogs->answer_choice(choice);
        // The no is prepared for both rows, though the first must not get as far as using it; the
        // count of questions tells the two apart.
        rig.t.dialogs->answer_yes_no(false);
        rig.t.app->security->sa_factory_reset();
        QVERIFY(rig.t.drain());
        QTEST(int(rig.t.dialogs->texts("question").size()), "questions");
        QVERIFY(rig.calls().isEmpty());
        QVERIFY(rig.phone.reboots().isEmpty());
    }
};

// QTEST_MAIN supplies main() and the application object the widgets need. The .moc include after
// it is required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSuperAdmin)
#include "test_super_admin.moc"
