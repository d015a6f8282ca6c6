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
QStringList words(WizardWindow* w)
{
    QStringList out;
    for (const auto& r : w->rows)
        out << r.word->text();
    return out;
}
bool wait_row(ProvisioningRig& rig, int n, const QString& word, int ms = 20000)
{
    return TestApp::wait_for([&] { return rig.t.app->setup->_wizard && rig.t.app->setup->_wizard->rows[n - 1].word->text() == word; }, ms);
}
const QString kComponent = "com.halvencor.brenvolauncher/com.halvencor.brenvolauncher.DeviceAdminReceiver";
} // namespace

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
        QVERIFY(wait_row(rig, 6, "Ready"));
        QCOMPARE(words(w), (QStringList{"Done", "Done", "Done", "Done", "Done", "Ready"}));
        QCOMPARE(w->status_label->text(), QString("App opened! Configure the app on the device, then reboot."));
        QVERIFY(w->reboot_button->isEnabled());
        QCOMPARE(w->progress->maximum(), 1); // stopped
        QVERIFY(TestApp::wait_for([&] { return rig.t.dialogs->shown().size() == 1; }));
        QCOMPARE(rig.t.dialogs->shown().first().title, QString("Setup Complete"));
        QVERIFY(rig.t.dialogs->shown().first().text.startsWith("Super Admin has been configured!\n\n"));

        const QString apk = QDir(rig.t.dir.path()).filePath("superadminmain.apk");
        QVERIFY(QFile::exists(apk));
        const QStringList calls = rig.calls();
        // Through the real client the phone sees a file the server received, not the program's.
        const QString installed = PhoneSim::realClient() && calls.value(2).startsWith("install -r ") ? calls.value(2) : "install -r " + apk;
        const QStringList expected{
            "shell settings put global verifier_verify_adb_installs 0",
            "shell settings put global package_verifier_enable 0",
            installed,
            "shell settings put global verifier_verify_adb_installs 1",
            "shell settings put global package_verifier_enable 1",
            "shell dpm set-device-owner " + kComponent,
            "shell monkey -p com.halvencor.brenvolauncher -c android.intent.category.LAUNCHER 1",
        };
        QCOMPARE(calls.mid(0, expected.size()), expected);
        QVERIFY(rig.phone.isPackageInstalled("com.halvencor.brenvolauncher"));
        QCOMPARE(rig.phone.deviceOwner(), kComponent);
        // The wizard asked the Setup page to look again.
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->brenvo_installed.load(); }));
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->device_mode.get() == "superadmin"; }));

        // A reboot that cannot be sent leaves the window open and the flag set.
        {
            QTemporaryDir empty;
            qputenv("PATH", QFile::encodeName(empty.path()));
            QTest::mouseClick(w->reboot_button, Qt::LeftButton);
            qputenv("PATH", rig.saved_path);
            rig.phone.activate();
        }
        QCOMPARE(rig.phone.rebootCount(), 0);
        QVERIFY(!rig.t.log_messages().contains("Reboot command sent"));
        QVERIFY(rig.t.app->setup->_wizard_open);
        QCoreApplication::processEvents();
        QVERIFY(rig.t.app->setup->_wizard);

        // Reboot from the wizard closes it.
        QTest::mouseClick(w->reboot_button, Qt::LeftButton);
        QCOMPARE(rig.phone.rebootCount(), 1);
        QVERIFY(rig.t.log_messages().contains("Reboot command sent"));
        QVERIFY(!rig.t.app->setup->_wizard_open);
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->setup->_wizard.isNull(); }));
    }

    void normal_run_end_to_end_with_cached_apk()
    {
        ProvisioningRig rig("demo-accounts");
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
        QVERIFY(rig.calls().contains("shell cmd package set-home-activity com.halvencor.brenvolauncher/.MainActivity"));
        QVERIFY(rig.phone.deviceOwner().isEmpty());
        QVERIFY(rig.phone.isPackageInstalled("com.halvencor.brenvolauncher"));
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->shown().isEmpty(); }));
        QVERIFY(rig.t.dialogs->shown().first().text.startsWith("Normal mode has been configured!"));
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->device_mode.get() == "normal"; }));
    }

    void verification_failure_is_retried_once_with_the_bypass()
    {
        ProvisioningRig rig("demo");
        rig.publish_super_admin();
        rig.phone.setInstallRequiresBypass(true);
        rig.t.app->setup->start_install();
        QVERIFY(wait_row(rig, 6, "Ready"));
        const QStringList installs = rig.calls().filter(QRegularExpression("^install "));
        QCOMPARE(installs.size(), 2);
        QVERIFY(installs[1].startsWith("install -r --bypass-low-target-sdk-block "));
        QCOMPARE(rig.phone.setting("global", "verifier_verify_adb_installs"), QString("1"));
    }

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
        QTest::newRow("owner dump unreadable") << "owner-unreadable" << 4 << "Super Admin failed: ";
        QTest::newRow("work profile") << "work-profile" << 4 << "Super Admin failed: ";
    }
    void failing_steps()
    {
        QFETCH(QString, failure);
        QFETCH(int, row);
        QFETCH(QString, status_start);
        ProvisioningRig rig(failure == "accounts" ? "demo-accounts" : "demo");
        if (failure != "no-apk")
            rig.publish_super_admin();
        if (failure == "no-tools") {
            QTemporaryDir empty;
            qputenv("PATH", QFile::encodeName(empty.path()));
            rig.t.app->bridge->check_adb();
        }
        if (failure == "install")
            rig.phone.addFault("install *", 1, "adb: failed to install x.apk: Failure [INSTALL_FAILED_INVALID_APK: "
                               + QString(150, 'x') + "]\n");
        if (failure == "install-advice")
            rig.phone.addFault("install *", 1, "adb: failed to install x.apk: Failure [INSTALL_FAILED_VERSION_DOWNGRADE: "
                               "Downgrade detected: Update version code 5 is older than current 7]\n");
        if (failure == "other-owner" || failure == "owner-unreadable")
            rig.phone.setDeviceOwner("com.example.kiosk/com.example.kiosk.AdminReceiver");
        if (failure == "owner-unreadable")
            rig.phone.addFault("shell dumpsys device_policy", 1, "Can't find service: device_policy\n");
        if (failure == "work-profile")
            rig.phone.addUser(10, "Work profile", "1030");
        rig.t.app->setup->start_install();
        WizardWindow* w = rig.t.app->setup->_wizard;
        QVERIFY(wait_row(rig, row, "Failed"));
        QVERIFY(rig.t.drain());
        QCoreApplication::processEvents();
        QVERIFY2(w->status_label->text().startsWith(status_start), qPrintable(w->status_label->text()));
        for (int i = row; i < 6; ++i)
            QCOMPARE(w->rows[i].word->text(), QString("Pending"));
        QVERIFY(!w->reboot_button->isEnabled());
        QCOMPARE(w->progress->maximum(), 1);
        if (failure == "no-apk")
            QVERIFY(!QFile::exists(QDir(rig.t.dir.path()).filePath("superadminmain.apk")));
        if (failure == "install") {
            QCOMPARE(w->status_label->text().size(), QString("Install failed: ").size() + 100);
            QCOMPARE(rig.phone.setting("global", "package_verifier_enable"), QString("1"));
        }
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
            QVERIFY(rig.t.dialogs->texts("info").isEmpty());
        }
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
        rig.phone.setDeviceOwner(kComponent);
        rig.t.app->setup->start_install();
        QVERIFY(wait_row(rig, 6, "Ready"));
        QCOMPARE(words(rig.t.app->setup->_wizard), (QStringList{"Done", "Done", "Done", "Done", "Done", "Ready"}));
        const QStringList calls = rig.calls();
        QVERIFY(calls.indexOf("shell dumpsys device_policy") > calls.indexOf("shell dpm set-device-owner " + kComponent));
    }

    void app_that_cannot_be_opened_still_completes()
    {
        ProvisioningRig rig("demo");
        rig.publish_super_admin("package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\nno_launcher=1\n");
        rig.t.app->setup->start_install();
        QVERIFY(wait_row(rig, 6, "Ready"));
        WizardWindow* w = rig.t.app->setup->_wizard;
        QCOMPARE(w->rows[4].word->text(), QString("Warning"));
        QCOMPARE(w->rows[4].mark->text(), QString("\u26A0"));
        QVERIFY(w->reboot_button->isEnabled());
        QVERIFY(TestApp::wait_for([&] { return !rig.t.dialogs->shown().isEmpty(); }));
        QCOMPARE(w->status_label->text(), QString("Could not open app automatically. Open it manually on the device."));
    }

    void one_wizard_at_a_time_and_closing_does_not_stop_the_run()
    {
        ProvisioningRig rig("demo");
        rig.publish_super_admin();
        rig.phone.addFault(PhoneSim::Fault{"install *", 0, "", 1.0, 1, "", true});
        rig.t.app->setup->start_install();
        QPointer<WizardWindow> first = rig.t.app->setup->_wizard;
        rig.t.app->setup->start_install_normal();
        rig.t.app->setup->start_install();
        QCOMPARE(rig.t.app->setup->_wizard.data(), first.data());
        QVERIFY(wait_row(rig, 3, "Working..."));
        first->close();
        QVERIFY(!rig.t.app->setup->_wizard_open);
        QVERIFY(TestApp::wait_for([&] { return first.isNull(); }));
        // The run goes on and still refreshes the Setup page.
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->brenvo_installed.load(); }, 20000));
        QVERIFY(rig.t.drain());
        QVERIFY(rig.t.dialogs->shown().isEmpty()); // no "Setup Complete" for a closed window
        rig.t.app->setup->start_install_normal();
        QVERIFY(rig.t.app->setup->_wizard_open);
    }

    void no_phone_no_window()
    {
        ProvisioningRig rig("demo");
        rig.t.app->device_connected = false;
        rig.t.app->setup->start_install();
        QVERIFY(!rig.t.app->setup->_wizard_open);
        QCOMPARE(rig.t.dialogs->texts("error"), QStringList{"No device connected.\nPlease connect your phone first."});
    }
};

QTEST_MAIN(TestInstallWizard)
#include "test_install_wizard.moc"
