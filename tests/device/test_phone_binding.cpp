// Every operation acts on the phone it started on, and every screen shows the phone that is
// there: swaps mid-operation, per-phone state on connect and disconnect, the refreshes after the
// launcher changed, the Setup page's first switch and the Apps loads that judge their lists.
#include "apps/app_table_model.h"
#include "apps/apps_page.h"
#include "bridge/bridge.h"
#include "bridge/phone_answers.h"
#include "device/device_tracker.h"
#include "security/security_page.h"
#include "setup/setup_page.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {
const QString kA = QStringLiteral("28141FDH2000AB");
const QString kB = QStringLiteral("R58N12ABCDE");
const QString kLauncher = QStringLiteral("com.halvencor.brenvolauncher");
const QString kOwner = QStringLiteral("com.halvencor.brenvolauncher/.DeviceAdminReceiver");

// Calls that named `serial`, with the prefix taken off.
QStringList calls_to(const PhoneSim& sim, const QString& serial)
{
    const QString prefix = "-s " + serial + " ";
    QStringList out;
    for (const QString& c : sim.calls())
        if (c.startsWith(prefix))
            out << c.mid(prefix.size());
    return out;
}

// Phone A ("demo", Pixel 7) and phone B ("demo", renamed) behind one simulated bridge; only A is
// listed at first. The poll runs when `poll` is set.
struct Bench {
    QTemporaryDir state;
    PhoneSim a{state.path()};
    PhoneSim b;
    TestApp t;
    QByteArray saved_path = qgetenv("PATH");

    explicit Bench(bool poll) : b(prepare(a))
    {
        b.setProperty("ro.product.model", "Galaxy A14");
        a.setDevices({{kA, "device"}});
        a.setServerRunning(true);
        a.activate();
        t.start([](Settings&, Timings& tm) { tm.connect_attempts = 2; });
        t.app->bridge->check_adb();
        if (poll) {
            t.app->device->auto_detect_device();
        } else {
            use_phone(*t.app, kA);
        }
    }
    ~Bench()
    {
        t.app->coinbox_downloading = true; // the poll chain stops rescheduling work
        t.drain();
        qputenv("PATH", saved_path);
    }
    static PhoneSim prepare(PhoneSim& a)
    {
        a.makePhone("demo");
        return a.addPhone(kB, "demo");
    }
    QStringList log() const { return t.log_messages(); }
    int count(const QString& line) const { return int(log().count(line)); }
};

void select_packages(AppsPage& page, const QStringList& packages)
{
    page.search_var->setText(QString());
    page.deselect_all_apps();
    for (int r = 0; r < page.app_proxy->rowCount(); ++r)
        if (packages.contains(page.app_proxy->index(r, 2).data().toString()))
            page.app_tree->selectionModel()->select(page.app_proxy->index(r, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool load_apps(Bench& s, const QString& filter)
{
    const int before = int(s.log().filter("Found ").size());
    s.t.app->apps->app_filter->setCurrentText(filter);
    s.t.app->apps->load_apps();
    const bool done = TestApp::wait_for([&] { return s.log().filter("Found ").size() > before; }, 60000);
    TestApp::wait_for([&] { return s.t.app->apps->app_model->records().size() == shown_phone(*s.t.app)->installed_apps.get().size(); });
    return done;
}
} // namespace

class TestPhoneBinding : public QObject {
    Q_OBJECT

private slots:
    void adb_words_for_a_phone_that_left_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("stderr_text");
        QTest::addColumn<bool>("gone");
        QTest::newRow("not found") << kB << "adb: device 'R58N12ABCDE' not found\n" << true;
        QTest::newRow("another serial not found") << kB << "adb: device 'XYZ' not found\n" << false;
        QTest::newRow("offline, modern") << kB << "adb: device offline\n" << true;
        QTest::newRow("offline, older") << kB << "error: device offline\n" << true;
        QTest::newRow("offline, push or pull") << kB << "adb: error: failed to get feature set: device offline\n" << true;
        QTest::newRow("not found, push or pull") << kB << "adb: error: failed to get feature set: device 'R58N12ABCDE' not found\n" << true;
        QTest::newRow("a shell refusal") << kB << "Error: device offline mode is not a package\n" << false;
        QTest::newRow("nothing") << kB << "" << false;
        // A phone whose serial is shared is named by its connection.
        QTest::newRow("its transport gone") << "0123456789ABCDEF #7" << "adb: no device with transport id '7'\n" << true;
        QTest::newRow("another transport gone") << "0123456789ABCDEF #7" << "adb: no device with transport id '17'\n" << false;
        QTest::newRow("shared serial refused") << "0123456789ABCDEF #7" << "adb: more than one device\n" << false;
    }
    void adb_words_for_a_phone_that_left()
    {
        QFETCH(QString, phone);
        QFETCH(QString, stderr_text);
        QTEST(answer_says_phone_gone(stderr_text, Phone(phone)), "gone");
    }

    // Debian's adb (29.0.6) prints push's and pull's errors on standard output; a phone
    // command's output is the phone's own and never says that the phone left.
    void adb_words_by_stream_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("stdout_text");
        QTest::addColumn<QString>("stderr_text");
        QTest::addColumn<bool>("gone");
        const QString not_found = "adb: error: failed to get feature set: device 'R58N12ABCDE' not found\n";
        QTest::newRow("pull, adb 29") << "pull /sdcard/a.txt /tmp/a.txt" << not_found << "" << true;
        QTest::newRow("push offline, adb 29") << "push /tmp/a.txt /sdcard/a.txt" << "adb: error: failed to get feature set: device offline\n" << "" << true;
        QTest::newRow("push, later adb") << "push /tmp/a.txt /sdcard/a.txt" << "" << not_found << true;
        QTest::newRow("pull that went through") << "pull /sdcard/a.txt /tmp/a.txt" << "/sdcard/a.txt: 1 file pulled, 0 skipped.\n" << "" << false;
        QTest::newRow("a phone file's text") << "shell cat /sdcard/notes.txt" << "adb: device 'R58N12ABCDE' not found\n" << "" << false;
    }
    void adb_words_by_stream()
    {
        QFETCH(QString, command);
        ProcessResult r;
        r.exit_code = 1;
        QFETCH(QString, stdout_text);
        QFETCH(QString, stderr_text);
        r.stdout_text = stdout_text;
        r.stderr_text = stderr_text;
        QTEST(answer_says_phone_gone(adb_own_words(command.split(' '), r), Phone(kB)), "gone");
    }

    // Phone B takes A's place while the first of three uninstalls runs: nothing of the batch
    // reaches B, the log says why once, and no reload follows.
    void swap_mid_batch()
    {
        Bench s(false);
        QVERIFY(load_apps(s, "User Apps"));
        select_packages(*s.t.app->apps, {"com.example.app", "com.example.kiosk", "com.example.split"});
        s.a.addFault(PhoneSim::Fault{"*pm uninstall*", 0, "", 1.0, 1, "", true});
        s.t.dialogs->answer_yes_no(true);
        s.a.clearCalls();
        s.t.app->apps->batch_app_action(BatchAction::Uninstall);
        QVERIFY(TestApp::wait_for([&] { return !s.a.calls().filter("pm uninstall").isEmpty(); }));
        s.a.setDevices({{kB, "device"}});
        QVERIFY(s.t.wait_for_log("Stopped: phone " + kA + " was disconnected", 30000));
        QVERIFY(s.t.drain());
        QCOMPARE(s.count("Stopped: phone " + kA + " was disconnected"), 1);
        for (const QString& c : s.a.calls())
            QVERIFY2(c.startsWith("-s " + kA + " "), qPrintable(c));
        QVERIFY(calls_to(s.a, kB).isEmpty());
        QVERIFY(s.b.isPackageInstalled("com.example.kiosk"));
        QVERIFY(s.b.isPackageInstalled("com.example.split"));
        QVERIFY(s.a.calls().filter("pm list packages").isEmpty()); // no reload
        QVERIFY(s.log().filter(QRegularExpression("^Failed com\\.example")).isEmpty());
    }

    // The same during a backup: B's files never land in the folder chosen for A.
    void swap_mid_backup()
    {
        Bench s(false);
        QVERIFY(load_apps(s, "User Apps"));
        select_packages(*s.t.app->apps, {"com.example.app", "com.example.kiosk"});
        QTemporaryDir folder;
        s.t.dialogs->answer_folder(folder.path());
        s.a.addFault(PhoneSim::Fault{"*pull*", 0, "", 1.0, 1, "", true});
        s.a.clearCalls();
        s.t.app->apps->backup_selected_apps();
        QVERIFY(TestApp::wait_for([&] { return !s.a.calls().filter(" pull ").isEmpty(); }));
        s.a.setDevices({{kB, "device"}});
        QVERIFY(s.t.wait_for_log("Stopped: phone " + kA + " was disconnected", 30000));
        QVERIFY(s.t.drain());
        QVERIFY(calls_to(s.a, kB).isEmpty());
        QVERIFY(!QDir(folder.path()).exists("com.example.kiosk"));
    }

    // Without -s a swap within one poll period would send the rest of the wizard to B.
    void swap_mid_wizard()
    {
        Bench s(false);
        QFile apk(QDir(s.t.app->base_dir).filePath(s.t.app->names.apk_filename));
        QVERIFY(apk.open(QIODevice::WriteOnly));
        apk.write("package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\n");
        apk.close();
        s.t.app->adb_ready = true;
        s.a.addFault(PhoneSim::Fault{"install *", 0, "", 1.0, 1, "", true});
        s.t.app->setup->start_install();
        QVERIFY(TestApp::wait_for([&] { return !s.a.calls().filter(QRegularExpression(" install ")).isEmpty(); }));
        s.a.setDevices({{kB, "device"}});
        QVERIFY(s.t.wait_for_log("Stopped: phone " + kA + " was disconnected", 30000));
        QVERIFY(s.t.drain());
        QVERIFY(calls_to(s.a, kB).isEmpty());
        QVERIFY(!s.b.isPackageInstalled(kLauncher));
        QVERIFY(s.b.deviceOwner().isEmpty());
    }

    // A was device owner ("Active"); B has no launcher; then no phone at all.
    void super_admin_card_follows_the_phone()
    {
        QTemporaryDir dir;
        Bench s(false);
        s.a.addPackage(kLauncher, "Brenvo", "4.2.0-deviceowner");
        s.a.setDeviceOwner(kOwner);
        drop_phone(*s.t.app);
        s.t.app->device->auto_detect_device();
        SecurityPage& sec = *s.t.app->security;
        QVERIFY(TestApp::wait_for([&] { return sec.sa_status_label->text() == "Active"; }, 30000));
        QVERIFY(sec.sa_section->isVisibleTo(sec.sa_section->parentWidget()));

        s.a.setDevices({{kB, "device"}});
        QVERIFY(s.t.wait_for_log("Device connected: " + kB, 30000));
        // Until B's status is read, the card may not act: "Checking..." with its buttons off.
        QVERIFY(TestApp::wait_for([&] { return sec.sa_status_label->text() != "Active"; }, 5000));
        QVERIFY(!sec.sa_section->isEnabled() || !sec.sa_section->isVisibleTo(sec.sa_section->parentWidget()));
        QVERIFY(TestApp::wait_for([&] { return sec.sa_status_label->text() == "Not Active"; }, 30000));
        QVERIFY(!sec.sa_section->isVisibleTo(sec.sa_section->parentWidget()));
        QVERIFY(!shown_phone(*s.t.app)->is_device_owner);
        QVERIFY(s.log().indexOf("Device disconnected") < s.log().indexOf("Device connected: " + kB));

        s.a.setDeviceOwner(kOwner); // the card stays hidden: B is still the phone shown
        s.a.clearDevices();
        QVERIFY(TestApp::wait_for([&] { return !s.t.app->session(); }, 30000));
        QVERIFY(TestApp::wait_for([&] { return !sec.sa_section->isVisibleTo(sec.sa_section->parentWidget()); }));
        QCOMPARE(device_mode_key(shown_phone(*s.t.app)->device_mode.get()), QString("unknown"));
        QVERIFY(shown_phone(*s.t.app)->device_info.get().isEmpty());
        // The status can still be read again with the card hidden.
        s.t.app->switch_tab("Security");
        QVERIFY(sec.sa_refresh_button->isVisible());
    }

    // The detected home app belongs to the phone it was found on.
    void detected_launcher_is_forgotten_with_its_phone()
    {
        Bench s(true);
        QVERIFY(s.t.wait_for_log("Device connected: " + kA, 30000));
        SecurityPage& sec = *s.t.app->security;
        sec.detect_current_launcher();
        QVERIFY(TestApp::wait_for([&] { return !shown_phone(*s.t.app)->detected_launcher.get().isEmpty(); }, 30000));
        s.a.setDevices({{kB, "device"}});
        QVERIFY(s.t.wait_for_log("Device connected: " + kB, 30000));
        // B's session has found no home app; the label follows once the window heard of the switch.
        QVERIFY(shown_phone(*s.t.app)->detected_launcher.get().isEmpty());
        QVERIFY(TestApp::wait_for([&] { return sec.current_launcher_label->text() == "No launcher detected"; }));
        QCOMPARE(sec.current_launcher_label->text(), QString("No launcher detected"));
        sec.disable_detected_launcher();
        QCOMPARE(s.t.dialogs->texts("info").last(), QString("No launcher detected. Click 'Detect' first."));
    }

    // A phone on USB is pulled while a wireless one stays listed: a disconnect, then a connect of
    // its own with the follow-up read of the new phone.
    void usb_phone_pulled_with_a_wireless_phone_listed()
    {
        const QString wifi = QStringLiteral("adb-R58N12ABCDE-Xy12Ab._adb-tls-connect._tcp");
        QTemporaryDir state;
        PhoneSim a(state.path());
        QVERIFY(a.makePhone("demo"));
        PhoneSim w = a.addPhone(wifi, "demo");
        w.setProperty("ro.product.model", "Galaxy A14");
        w.setProperty("ro.build.version.release", "13");
        a.setDevices({{kA, "device"}, {wifi, "device"}});
        a.setServerRunning(true);
        a.activate();
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.connect_attempts = 1; });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: " + kA, 30000));
        QVERIFY(TestApp::wait_for([&] { return shown_phone(*t.app)->device_info.get().value("ro.product.model") == "Pixel 7"; }, 30000));
        a.setDevices({{wifi, "device"}});
        QVERIFY(t.wait_for_log("Device connected: " + wifi, 30000));
        const QStringList log = t.log_messages();
        QVERIFY(log.indexOf("Device disconnected") > log.indexOf("Device connected: " + kA));
        QVERIFY(log.indexOf("Device disconnected") < log.indexOf("Device connected: " + wifi));
        QVERIFY(TestApp::wait_for([&] { return shown_phone(*t.app)->device_info.get().value("ro.product.model") == "Galaxy A14"; }, 30000));
        QVERIFY(TestApp::wait_for([&] { return t.app->device_name_label->text().contains("Galaxy A14"); }, 30000));
        QVERIFY(!calls_to(a, wifi).filter("getprop ro.product.model").isEmpty());
        t.app->coinbox_downloading = true;
        t.drain();
    }

    // A phone without the launcher shows its Installation section after the first read, not after
    // the ten reads that wait for the launcher to answer.
    void installation_shows_after_the_first_read()
    {
        QTemporaryDir state;
        PhoneSim a(state.path());
        QVERIFY(a.makePhone("demo"));
        a.setServerRunning(true);
        a.activate();
        TestApp t;
        t.start([](Settings&, Timings& tm) {
            tm.connect_attempts = 10;
            tm.connect_retry_ms = 3000;
        });
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: " + kA, 30000));
        SetupPage& setup = *t.app->setup;
        QVERIFY(TestApp::wait_for([&] { return setup.install_section->isVisibleTo(setup.install_section->window()); }, 20000));
        QVERIFY(!setup.no_device_section->isVisibleTo(setup.no_device_section->window()));
        // Still within the reads: the follow-up has not given up yet.
        QVERIFY(a.calls().filter("dumpsys package " + kLauncher).size() < 10);
        // The launcher shows up on a later read: the page switches again.
        a.addPackage(kLauncher, "Brenvo", "4.2.0-normal");
        QVERIFY(TestApp::wait_for([&] { return setup.configure_section->isVisibleTo(setup.configure_section->window()); }, 40000));
        t.app->coinbox_downloading = true;
        t.drain();
    }

    // After an uninstall of the launcher the phone panel's version line goes without a replug.
    void version_line_follows_an_uninstall()
    {
        Bench s(true);
        s.a.addPackage(kLauncher, "Brenvo", "4.2.0-normal");
        QVERIFY(s.t.wait_for_log("Device connected: " + kA, 30000));
        QVERIFY(TestApp::wait_for([&] { return shown_phone(*s.t.app)->device_info.get().value("brenvo_version") == "4.2.0-normal"; }, 30000));
        s.t.dialogs->answer_yes_no(true);
        s.t.app->setup->uninstall_brenvo();
        QVERIFY(s.t.wait_for_log("Brenvo uninstalled!", 30000));
        QVERIFY(TestApp::wait_for([&] { return shown_phone(*s.t.app)->device_info.get().value("brenvo_version").isEmpty(); }, 30000));
        QVERIFY(TestApp::wait_for([&] { return !shown_phone(*s.t.app)->brenvo_installed && s.t.app->setup->install_section->isVisibleTo(s.t.app->setup->install_section->window()); }, 30000));
    }

    // A failed list keeps the previous list and table, whichever list failed.
    void failing_list_command_keeps_the_table_data()
    {
        QTest::addColumn<QString>("glob");
        QTest::newRow("disabled list") << "*pm list packages -d";
        QTest::newRow("system list") << "*pm list packages -s";
        QTest::newRow("the filter's list") << "*pm list packages -3";
    }
    void failing_list_command_keeps_the_table()
    {
        QFETCH(QString, glob);
        Bench s(false);
        QVERIFY(load_apps(s, "User Apps"));
        const QList<AppRecord> before = shown_phone(*s.t.app)->installed_apps.get();
        const int rows = s.t.app->apps->app_proxy->rowCount();
        QVERIFY(rows > 0);
        s.a.addFault(glob, 1, "adb: no devices/emulators found\n", 0, 1);
        s.t.app->apps->load_apps();
        QVERIFY(s.t.wait_for_log("Failed to load apps: adb: no devices/emulators found", 30000));
        QVERIFY(s.t.drain());
        QCOMPARE(shown_phone(*s.t.app)->installed_apps.get(), before);
        QCOMPARE(s.t.app->apps->app_proxy->rowCount(), rows);
        QCOMPARE(s.log().filter("Found ").size(), 1);
        for (const auto& [msg, lvl] : s.t.app->log_snapshot())
            if (msg.startsWith("Failed to load apps"))
                QCOMPARE(lvl, LogLevel::Error);
    }

    // Another app owns an account-free phone: not eligible, and the mode line says why.
    void another_owner_on_an_account_free_phone()
    {
        Bench s(true);
        s.a.addPackage("com.example.mdm", "MDM");
        s.a.setDeviceOwner("com.example.mdm/.AdminReceiver");
        QVERIFY(s.t.wait_for_log("Device connected: " + kA, 30000));
        QVERIFY(TestApp::wait_for([&] { return device_mode_key(shown_phone(*s.t.app)->device_mode.get()) == "normal"; }, 30000));
        SetupPage& setup = *s.t.app->setup;
        QVERIFY(TestApp::wait_for([&] { return setup.mode_status_label->text() == "Another app is device owner: com.example.mdm"; }, 30000));
        QVERIFY(!setup.install_superadmin_card->isVisibleTo(setup.install_superadmin_card->window()));
        QVERIFY(setup.install_normal_card->isVisibleTo(setup.install_normal_card->window()));
    }

    // A batch, an APK install and a restore with no phone refuse at once.
    void operations_without_a_phone_refuse()
    {
        Bench s(false);
        drop_phone(*s.t.app);
        s.a.clearCalls();
        s.t.app->apps->install_apk_file();
        s.t.app->apps->restore_backup();
        QCOMPARE(s.t.dialogs->texts("error"), QStringList({"No device connected", "No device connected"}));
        QVERIFY(s.a.calls().isEmpty());
    }
};

QTEST_MAIN(TestPhoneBinding)
#include "test_phone_binding.moc"
