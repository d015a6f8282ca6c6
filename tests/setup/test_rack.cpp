// Provisioning a rack of phones at once against simulated phones behind one bridge: one plan,
// several phones, per-phone endings, install slots, the retry of the failed phones and the reboot.
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "device/install_state.h"
#include "setup/install_slots.h"
#include "setup/rack_rules.h"
#include "setup/rack_window.h"
#include "setup/recipe.h"
#include "setup/setup_page.h"
#include "setup/wizard_window.h"
#include "support/accessibility_watch.h"
#include "support/fixture_text.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

namespace {
const QString kA = QStringLiteral("28141FDH2000AB"); // provisions
const QString kB = QStringLiteral("R58N12ABCDE");    // has an account: not ticked for Super Admin
const QString kC = QStringLiteral("f3a1c2d9");       // refuses the device owner
const QString kD = QStringLiteral("ZY22BX9K1L");     // unplugged while it installs
const QString kComponent = QStringLiteral("com.halvencor.brenvolauncher/com.halvencor.brenvolauncher.DeviceAdminReceiver");

// Four "demo" phones behind one simulated bridge, the launcher build cached where the rack looks
// for "Latest", one poll made so that the program knows the four, then no more listings.
struct RackRig {
    QTemporaryDir state;
    PhoneSim a{state.path()};
    QList<PhoneSim> others;
    TestApp t;
    QByteArray saved_path = qgetenv("PATH");

    explicit RackRig(int install_slots = 3, const QStringList& serials = {kA, kB, kC, kD})
    {
        a.makePhone("demo");
        for (const QString& s : serials)
            if (s != kA)
                others << a.addPhone(s, "demo");
        list(serials);
        a.setServerRunning(true);
        a.activate();
        t.start([install_slots](Settings&, Timings& tm) {
            tm.connect_attempts = 1;
            tm.install_slots = install_slots;
        });
        cache_apk(t.app->names.apk_filename, "4.2.0-deviceowner");
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
    }
    // A launcher file already downloaded, so a run installs without the network.
    bool cache_apk(const QString& file_name, const QByteArray& version)
    {
        QFile apk(QDir(t.dir.path()).filePath(file_name));
        if (!apk.open(QIODevice::WriteOnly))
            return false;
        return apk.write("package=com.halvencor.brenvolauncher\nversion_name=" + version + "\n") > 0;
    }
    // Where the rack finds the Super Admin build.
    QString cached_apk() const { return QDir(t.dir.path()).filePath(t.app->names.apk_filename); }
    ~RackRig()
    {
        t.app->coinbox_downloading = true;
        t.drain();
        qputenv("PATH", saved_path);
    }
    // The phones on one hub, each in its own port: A in 1-1.1, B in 1-1.2, C in 1-1.3, D in 1-1.4.
    static QString port_of(const QString& serial)
    {
        return QStringLiteral("1-1.%1").arg(QStringList{kA, kB, kC, kD}.indexOf(serial) + 1);
    }
    void list(const QStringList& serials)
    {
        QList<PhoneSim::Entry> entries;
        for (const QString& s : serials)
            entries.append({s, "device", port_of(s)});
        a.setEntries(entries);
    }
    PhoneSim& phone(const QString& serial)
    {
        for (PhoneSim& p : others)
            if (p.stateDir().endsWith("/" + serial))
                return p;
        return a;
    }
    // Every phone is known and the rack's entry shown; the poll stops listing.
    bool settle()
    {
        if (!TestApp::wait_for([&] { return t.app->setup->rack_button->isVisibleTo(t.app->root); }))
            return false;
        if (!TestApp::wait_for([&] { return t.app->device->ready_phones().size() == 1 + others.size(); }))
            return false;
        t.app->coinbox_downloading = true;
        return true;
    }
    // Opens the rack once every phone is known and its facts are read.
    RackWindow* open()
    {
        if (!settle())
            return nullptr;
        t.app->setup->rack_button->click();
        RackWindow* w = t.app->setup->_rack;
        if (!w || !TestApp::wait_for([&] {
                for (const RackWindow::Row& r : w->rows)
                    if (r.eligibility->text() == QString::fromUtf8("Reading\u2026"))
                        return false;
                return true;
            }))
            return nullptr;
        TestApp::wait_for([&] { return t.app->running_tasks() == 0; });
        return w;
    }
    int row_of(RackWindow* w, const QString& serial) const
    {
        for (int i = 0; i < w->rows.size(); ++i)
            if (w->rows[i].serial == serial)
                return i;
        return -1;
    }
    QString state_of(RackWindow* w, const QString& serial) const { return w->rows[row_of(w, serial)].state->text(); }
    bool ticked(RackWindow* w, const QString& serial) const { return w->rows[row_of(w, serial)].tick->isChecked(); }
    QStringList calls_to(const QString& serial) const
    {
        const QString prefix = "-s " + serial + " ";
        QStringList out;
        for (const QString& c : a.calls())
            if (c.startsWith(prefix))
                out << c.mid(prefix.size());
        return out;
    }
    bool wait_summary(RackWindow* w, const QString& text) const
    {
        return TestApp::wait_for([&] { return w->status_label->text() == text; }, 60000);
    }
};
} // namespace

class TestRack : public QObject {
    Q_OBJECT
private slots:
    void judging_a_phone_data()
    {
        QTest::addColumn<QString>("dump");
        QTest::addColumn<QString>("other_owner");
        QTest::addColumn<bool>("eligible");
        QTest::addColumn<QString>("eligibility");
        QTest::addColumn<QString>("accounts");
        QTest::newRow("no account") << fixture_text("android/dumpsys-account.none.android10-13.txt") << "" << true
                                    << "Super Admin or Normal" << "0 accounts";
        QTest::newRow("one account") << fixture_text("android/dumpsys-account.one-account.android14.txt") << "" << false
                                     << "Normal only: accounts on the phone" << "1 account";
        QTest::newRow("work profile") << fixture_text("android/dumpsys-account.work-profile.android10-13.txt") << ""
                                      << false << "Normal only: accounts on the phone" << "";
        QTest::newRow("another owner") << fixture_text("android/dumpsys-account.none.android10-13.txt")
                                       << "com.example.kiosk" << false
                                       << "Normal only: com.example.kiosk is device owner" << "0 accounts";
        QTest::newRow("unreadable") << "" << "" << false << "Unknown" << "?";
    }
    void judging_a_phone()
    {
        QFETCH(QString, dump);
        QFETCH(QString, other_owner);
        QFETCH(QString, accounts);
        RackPhoneFacts f;
        if (!dump.isEmpty()) {
            f.accounts = account_count(dump);
            f.accounts_mode = mode_from_accounts(dump);
        } else {
            f.accounts_mode = DeviceMode::Unknown;
        }
        f.other_owner = other_owner;
        QTEST(super_admin_eligible(f), "eligible");
        QTEST(eligibility_text(f), "eligibility");
        if (!accounts.isEmpty())
            QCOMPARE(accounts_text(f), accounts);
    }

    void endings_and_summary()
    {
        QCOMPARE(rack_end_text(RackEnd::Done, {}), QString("Done"));
        QCOMPARE(rack_end_text(RackEnd::Failed, "Install failed: x"), QString("Failed: Install failed: x"));
        QCOMPARE(rack_end_text(RackEnd::Disconnected, "Installing App on Device"),
                 QString("Disconnected at Installing App on Device"));
        QCOMPARE(rack_summary(1, 3), QString("1 of 3 phones provisioned"));
        QCOMPARE(rack_summary(1, 1), QString("1 of 1 phone provisioned"));
        QCOMPARE(rack_summary(0, 1), QString("0 of 1 phone provisioned"));
        QCOMPARE(rack_start_line(1, true), QString("Provisioning 1 phone in Super Admin mode"));
        QCOMPARE(rack_start_line(3, false), QString("Provisioning 3 phones in Normal mode"));
        // A phone never started counts for nothing; one that left is retried like one that failed.
        const RackTally t = rack_tally({RackEnd::Done, RackEnd::Disconnected, RackEnd::None, RackEnd::Done},
                                       {true, true, false, true});
        QCOMPARE(t.done, 2);
        QCOMPARE(t.started, 3);
        QVERIFY(t.any_to_retry);
        QVERIFY(!rack_tally({RackEnd::Done, RackEnd::Failed}, {true, false}).any_to_retry);
    }

    // A refusal with its advice is shown as the two; any other text stays whole.
    void state_lines_and_tick_warning()
    {
        const QString refusal = "java.lang.IllegalStateException: Not allowed to set the device owner because there are "
                                "already some accounts on the device.";
        const QString advice = "Remove every account from the phone (Settings > Accounts), then try again.";
        const RackStateLines split = rack_state_lines("Failed: Super Admin failed: " + refusal + " \u2014 " + advice);
        QCOMPARE(split.state, "Failed: Super Admin failed: " + refusal);
        QCOMPARE(split.advice, advice);
        for (const QString& whole : {QString("Failed: Install failed: no space"), QString("Done"), QString()}) {
            QCOMPARE(rack_state_lines(whole).state, whole);
            QVERIFY(rack_state_lines(whole).advice.isEmpty());
        }

        RackPhoneFacts two_accounts;
        two_accounts.accounts = 2;
        two_accounts.accounts_mode = DeviceMode::Normal;
        QCOMPARE(rack_tick_warning(two_accounts, true, true), QString("Has 2 account(s): Super Admin will be refused"));
        QVERIFY(rack_tick_warning(two_accounts, false, true).isEmpty());
        QVERIFY(rack_tick_warning(two_accounts, true, false).isEmpty());
        RackPhoneFacts none;
        none.accounts = 0;
        QVERIFY(rack_tick_warning(none, true, true).isEmpty());
        QVERIFY(rack_tick_warning(RackPhoneFacts{}, true, true).isEmpty());
    }

    // Eight threads through two slots: never more than two inside, and the waiting ones say so.
    void install_slots_take_turns()
    {
        auto pool = std::make_shared<InstallSlots>(2);
        std::atomic<int> inside{0}, most{0}, waited{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            threads.emplace_back([&] {
                std::shared_ptr<void> slot = pool->take([&] { ++waited; });
                const int now = ++inside;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                --inside;
            });
        }
        for (std::thread& t : threads)
            t.join();
        QVERIFY(most.load() <= 2);
        QVERIFY(waited.load() >= 1);
        QCOMPARE(pool->free_slots(), 2);
    }

    // With a screen reader listening (the watch stands in for its bridge and the reader): a rack
    // run with a failure, the single wizard, and a switch of phone by the picker raise no update
    // off the UI thread or for an object without a sound interface, and no window drops a living
    // child from what the reader counted. The desktop bridge crashed in its interface cache 2-3 s
    // into a rack run, when the Setup page's scroll bar hid under a reader that had counted it.
    void accessibility_updates_during_rack_wizard_and_picker()
    {
        AccessibilityWatch watch;
        RackRig rig(2, {kA, kB, kC});
        rig.phone(kB).setAccountCount(1);
        QVERIFY(rig.cache_apk(rig.t.app->names.normal_apk_filename, "4.2.0-normal"));
        RackWindow* w = rig.open();
        QVERIFY(w);
        w->normal_choice->setChecked(true);
        rig.a.addFault("-s " + kC + " shell pm install *", 1, "", 0, 0, "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n");
        // The poll goes on during the run, as it does for the technician.
        rig.t.app->coinbox_downloading = false;
        w->start_button->click();
        QVERIFY2(rig.wait_summary(w, "2 of 3 phones provisioned"),
                 qPrintable(w->status_label->text() + " | " + rig.state_of(w, kA) + " | " + rig.state_of(w, kB) + " | "
                            + rig.state_of(w, kC)));
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->running_tasks() == 0; }, 30000));
        w->close();
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->setup->_rack.isNull(); }));

        // The single wizard on the phone shown, to its end.
        rig.a.clearFaults();
        rig.t.app->setup->start_install_normal();
        QVERIFY(TestApp::wait_for([&] { return rig.t.dialogs->shown().size() == 1; }, 30000));
        QPointer<WizardWindow> wizard = rig.t.app->setup->_wizard;
        QVERIFY(wizard);
        wizard->close();
        QVERIFY(TestApp::wait_for([&] { return wizard.isNull(); }));

        // The picker by keyboard, the poll running again: another phone is taken up.
        rig.t.app->coinbox_downloading = false;
        QComboBox* picker = rig.t.app->device_picker;
        QVERIFY(TestApp::wait_for([&] { return picker->isVisibleTo(rig.t.app->root) && picker->count() == 3; }));
        picker->setFocus();
        QTest::keyClick(picker, Qt::Key_Space);
        QTest::keyClick(picker->view(), Qt::Key_Down);
        QTest::keyClick(picker->view(), Qt::Key_Return);
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->take_phone().serial() != kA; }));
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->setup->install_section->isVisibleTo(rig.t.app->root)
                                                || rig.t.app->setup->configure_section->isVisibleTo(rig.t.app->root); }, 20000));
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->running_tasks() == 0; }, 30000));

        QVERIFY(watch.updates() > 0);
        QVERIFY2(watch.problems().isEmpty(), qPrintable(watch.problems().join('\n')));
    }

    // A rack of four: B is not ticked (an account), C refuses the device owner, D is unplugged
    // while it installs. Three endings, nothing to B, "-s" on every command; then the retry runs
    // C and D alone, and the reboot goes to the provisioned phones.
    void a_rack_of_four()
    {
        RackRig rig;
        rig.phone(kB).setAccountCount(1);
        RackWindow* w = rig.open();
        QVERIFY(w);
        QVERIFY(rig.t.app->setup->_wizard_open);
        QCOMPARE(w->rows.size(), 4);
        QCOMPARE(w->rows[rig.row_of(w, kA)].tick->text(), "Pixel 7 (" + kA + ") on Port 1-1.1");
        QCOMPARE(w->rows[rig.row_of(w, kA)].android->text(), QString("14"));
        QCOMPARE(w->rows[rig.row_of(w, kB)].accounts->text(), QString("1 account"));
        QCOMPARE(w->rows[rig.row_of(w, kA)].launcher->text(), QString("No launcher"));
        QVERIFY(rig.ticked(w, kA) && !rig.ticked(w, kB) && rig.ticked(w, kC) && rig.ticked(w, kD));
        // Normal ticks every phone; back to Super Admin ticks the eligible ones again.
        w->normal_choice->setChecked(true);
        QVERIFY(rig.ticked(w, kB));
        w->super_admin_choice->setChecked(true);
        QVERIFY(!rig.ticked(w, kB));
        // Ticked by hand for Super Admin, B says before Start that it will be refused.
        w->rows[rig.row_of(w, kB)].tick->setChecked(true);
        QCOMPARE(rig.state_of(w, kB), QString("Has 1 account(s): Super Admin will be refused"));
        w->rows[rig.row_of(w, kB)].tick->setChecked(false);
        QCOMPARE(rig.state_of(w, kB), QString());
        const int opened_width = w->width();
        // The single wizard does not open beside the rack.
        use_phone(*rig.t.app, kA);
        rig.t.app->setup->start_install();
        QVERIFY(!rig.t.app->setup->_wizard);

        rig.a.addFault("-s " + kC + " shell dpm set-device-owner*", 255,
                       fixture_text("android/dpm-set-device-owner.accounts.android12-14.stderr.txt"));
        rig.a.addFault(PhoneSim::Fault{"-s " + kD + " push *", 0, "", 1.5, 1, "", true});
        rig.a.clearCalls();
        w->start_button->click();
        QVERIFY(!w->start_button->isEnabled());
        QVERIFY(TestApp::wait_for([&] { return rig.calls_to(kD).filter(QRegularExpression("^push ")).size() == 1; }, 30000));
        rig.list({kA, kB, kC});
        QVERIFY(rig.wait_summary(w, "1 of 3 phones provisioned"));

        QCOMPARE(rig.state_of(w, kA), QString("Done"));
        QCOMPARE(rig.state_of(w, kB), QString());
        QVERIFY2(rig.state_of(w, kC).startsWith("Failed: Super Admin failed: "), qPrintable(rig.state_of(w, kC)));
        // C's row: the refusal cut short, its advice on a line of its own, the whole in the tip;
        // the window as wide as it opened.
        const RackWindow::Row& c_row = w->rows[rig.row_of(w, kC)];
        const QString advice = "Remove every account from the phone (Settings > Accounts), then try again.";
        QVERIFY(c_row.state->text().size() <= 90);
        QVERIFY(!c_row.state->text().contains(advice));
        QCOMPARE(c_row.advice->text(), advice);
        QVERIFY(c_row.advice->isVisibleTo(w));
        QVERIFY(c_row.state->toolTip().endsWith(advice));
        QVERIFY(!w->rows[rig.row_of(w, kA)].advice->isVisibleTo(w));
        QCOMPARE(w->width(), opened_width);
        // A row is copied whole, by the keyboard.
        c_row.tick->setFocus();
        QApplication::clipboard()->clear();
        QTest::keySequence(w, QKeySequence::Copy);
        QVERIFY2(QApplication::clipboard()->text().startsWith("Pixel 7 (" + kC + ") on Port 1-1.3\t14\t"), qPrintable(QApplication::clipboard()->text()));
        QVERIFY(QApplication::clipboard()->text().endsWith(advice));
        // After the run the rows are read again: A has its launcher now.
        QVERIFY(TestApp::wait_for([&] { return w->rows[rig.row_of(w, kA)].launcher->text() == "Launcher installed"; }));
        QCOMPARE(rig.state_of(w, kD), QString("Disconnected at Installing App on Device"));
        QCOMPARE(rig.a.deviceOwner(), kComponent);
        QVERIFY(rig.phone(kC).isPackageInstalled("com.halvencor.brenvolauncher"));
        QVERIFY(rig.phone(kC).deviceOwner().isEmpty());
        QVERIFY(!rig.phone(kB).isPackageInstalled("com.halvencor.brenvolauncher"));
        QVERIFY(rig.calls_to(kB).isEmpty());
        for (const QString& c : rig.a.calls())
            QVERIFY2(c.startsWith("-s "), qPrintable(c));
        // Each phone ran the wizard's own commands.
        QVERIFY(rig.calls_to(kA).contains("shell dpm set-device-owner " + kComponent));
        QVERIFY(rig.calls_to(kA).contains("shell monkey -p com.halvencor.brenvolauncher -c android.intent.category.LAUNCHER 1"));
        const QStringList log = rig.t.log_messages();
        QVERIFY(log.contains(kA + ": Done"));
        QVERIFY(!log.filter(QRegularExpression("^" + kC + ": Device owner failed: .*already some accounts")).isEmpty());
        // The refusal is logged once, not again as the row's ending.
        QCOMPARE(log.filter("already some accounts").size(), 1);
        QVERIFY(log.contains(kD + ": Disconnected at Installing App on Device"));
        QVERIFY(log.contains("1 of 3 phones provisioned"));
        QVERIFY(w->retry_button->isEnabled());
        QVERIFY(w->reboot_button->isEnabled());

        // D is back and C's refusal is gone: the retry runs C and D, nothing else.
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->running_tasks() == 0; }, 30000));
        rig.a.clearFaults();
        rig.list({kA, kB, kC, kD});
        rig.a.clearCalls();
        w->retry_button->click();
        QVERIFY(rig.wait_summary(w, "3 of 3 phones provisioned"));
        // A is the phone shown: its own refresh after its install may still be reading it, but
        // nothing of the provisioning reaches it again.
        static const QRegularExpression provisioning("^(push |shell (pm install |dpm |monkey |settings put ))");
        QVERIFY(rig.calls_to(kA).filter(provisioning).isEmpty());
        QVERIFY(rig.calls_to(kB).isEmpty());
        QVERIFY(rig.calls_to(kC).contains("shell dpm set-device-owner " + kComponent));
        QVERIFY(!rig.calls_to(kD).filter(QRegularExpression("^shell pm install ")).isEmpty());
        QCOMPARE(rig.state_of(w, kC), QString("Done"));
        QCOMPARE(rig.state_of(w, kD), QString("Done"));
        QVERIFY(!w->retry_button->isEnabled());

        rig.a.clearCalls();
        w->reboot_button->click(); // unanswered: No
        QCOMPARE(rig.t.dialogs->texts("question"), QStringList{"Reboot 3 phones?"});
        rig.t.dialogs->answer_yes_no(true);
        w->reboot_button->click();
        QVERIFY(TestApp::wait_for([&] { return rig.t.log_messages().filter(": Reboot command sent").size() == 3; }, 30000));
        for (const QString& s : {kA, kC, kD})
            QCOMPARE(rig.phone(s).rebootCount(), 1);
        QCOMPARE(rig.phone(kB).rebootCount(), 0);
        QVERIFY(rig.calls_to(kB).isEmpty());

        w->close();
        QVERIFY(!rig.t.app->setup->_wizard_open);
    }

    // A rack of four with a recipe: B is not ticked, C refuses a grant, D leaves mid-recipe, A
    // gets it all. Three endings in the rows and in the report written into the reports folder,
    // nothing sent to B; then "Apply recipe..." on A sends no changing command: it already matches.
    void a_rack_of_four_with_a_recipe()
    {
        RackRig rig;
        rig.phone(kB).setAccountCount(1);
        Recipe recipe;
        recipe.name = QStringLiteral("Front desk");
        recipe.disable = {QStringLiteral("org.example.notes")};
        recipe.grants.overlay = true;
        recipe.grants.battery = true;
        recipe.lockdown.safe_mode_blocked = true;
        const QString recipe_path = QDir(rig.t.app->setup->recipes_dir()).filePath(recipe_file_name(recipe.name));
        QVERIFY(QDir().mkpath(rig.t.app->setup->recipes_dir()));
        QVERIFY(save_recipe(recipe_path, recipe).isEmpty());
        RackWindow* w = rig.open();
        QVERIFY(w);
        QCOMPARE(w->recipe_menu->itemText(0), QString("No recipe"));
        QCOMPARE(w->recipe_menu->count(), 2);
        QVERIFY(!w->recipe_menu->accessibleName().isEmpty());
        w->recipe_menu->setCurrentIndex(1);
        QCOMPARE(w->recipe_path(), recipe_path);
        QVERIFY(!rig.ticked(w, kB));
        QVERIFY(!w->export_button->isEnabled());

        rig.a.addFault("-s " + kC + " shell appops set * SYSTEM_ALERT_WINDOW allow", 255,
                       "Error: java.lang.SecurityException: uid 2000 does not have android.permission.MANAGE_APP_OPS_MODES.\n");
        rig.a.addFault("-s " + kD + " shell dumpsys deviceidle *", 1, "adb: device '" + kD + "' not found\n");
        rig.a.clearCalls();
        w->start_button->click();
        QVERIFY(!w->recipe_menu->isEnabled());
        QVERIFY(rig.wait_summary(w, "1 of 3 phones provisioned"));
        QCOMPARE(rig.state_of(w, kA), QString("Done"));
        QCOMPARE(rig.state_of(w, kB), QString());
        QVERIFY2(rig.state_of(w, kC).startsWith("Failed: Grant Overlay: "), qPrintable(rig.state_of(w, kC)));
        QCOMPARE(rig.state_of(w, kD), QString("Disconnected at Permissions"));
        QVERIFY(rig.calls_to(kB).isEmpty());
        QVERIFY(!rig.a.isPackageEnabled("org.example.notes"));
        QCOMPARE(rig.a.setting("global", "safe_boot_disallowed"), QString("1"));
        // C stopped at its refusal: its lock-down was never touched.
        QVERIFY(rig.phone(kC).setting("global", "safe_boot_disallowed").isNull());
        QVERIFY(rig.calls_to(kC).filter("safe_boot_disallowed").isEmpty());

        // The run's report: one row per phone that ran, its ending last.
        QVERIFY(TestApp::wait_for([&] { return w->export_button->isEnabled(); }));
        const QStringList reports = QDir(rig.t.app->setup->reports_dir()).entryList({"*.csv"}, QDir::Files);
        QCOMPARE(reports.size(), 1);
        QFile file(QDir(rig.t.app->setup->reports_dir()).filePath(reports.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray csv = file.readAll();
        QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(csv.mid(3)).split("\r\n", Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.filter(kB).size(), 0);
        for (const auto& [serial, ending] : {std::pair{kA, QString(",Done")}, std::pair{kC, QString("Failed: Grant Overlay: ")},
                                             std::pair{kD, QString(",Disconnected at Permissions")}}) {
            const QStringList row = lines.filter("," + serial + ",");
            QCOMPARE(row.size(), 1);
            QVERIFY2(row.first().contains(ending), qPrintable(row.first()));
            QVERIFY2(row.first().contains(",Front desk,"), qPrintable(row.first()));
        }
        const QString exported = QDir(rig.t.dir.path()).filePath("export.csv");
        rig.t.dialogs->answer_save(exported);
        w->export_button->click();
        QFile copy(exported);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), csv);

        // The same recipe again, on A alone from the Setup page: every entry already matches.
        w->close();
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->running_tasks() == 0; }, 30000));
        rig.a.clearCalls();
        use_phone(*rig.t.app, kA);
        rig.t.dialogs->answer_choice(recipe_path);
        rig.t.app->setup->apply_recipe_button->click();
        // (The rack's run logged A's "Done" and one report already.)
        QVERIFY(TestApp::wait_for([&] { return rig.t.log_messages().filter("Recipe report saved: ").size() == 2; }, 30000));
        QCOMPARE(rig.t.log_messages().filter(kA + ": Done").size(), 2);
        static const QRegularExpression changing("^(reboot|shell (pm (disable-user|enable|uninstall|install-existing)|"
                                                 "appops set|settings put|dpm |cmd package set-home-activity|"
                                                 "dumpsys deviceidle whitelist \\+))");
        QVERIFY(!rig.calls_to(kA).filter(QRegularExpression("^shell appops get")).isEmpty());
        for (const QString& c : rig.calls_to(kA))
            QVERIFY2(!changing.match(c).hasMatch(), qPrintable(c));
        QVERIFY(rig.t.log_messages().contains(kA + ": Apps: Already matched"));
    }

    // "Stop them" while the phones are in their recipe: the command under way on each ends, no
    // command of the recipe follows it, and each row and report row says where it stopped.
    void stopping_the_rack_mid_recipe()
    {
        RackRig rig(3, {kA, kB});
        Recipe recipe;
        recipe.name = QStringLiteral("Lobby");
        recipe.disable = {QStringLiteral("org.example.notes")};
        recipe.grants.overlay = true;
        recipe.lockdown.safe_mode_blocked = true;
        const QString recipe_path = QDir(rig.t.app->setup->recipes_dir()).filePath(recipe_file_name(recipe.name));
        QVERIFY(QDir().mkpath(rig.t.app->setup->recipes_dir()));
        QVERIFY(save_recipe(recipe_path, recipe).isEmpty());
        QPointer<RackWindow> w = rig.open();
        QVERIFY(w);
        w->recipe_menu->setCurrentIndex(1);
        QVERIFY(rig.ticked(w, kA) && rig.ticked(w, kB));
        rig.a.addFault(PhoneSim::Fault{"shell pm disable-user *", 0, "", 3.0, 0, "", true});
        rig.a.clearCalls();
        w->start_button->click();
        static const QRegularExpression disabling("^-s \\S+ shell pm disable-user ");
        QVERIFY(TestApp::wait_for([&] { return rig.a.calls().filter(disabling).size() == 2; }, 60000));
        rig.t.dialogs->answer_button("Stop them");
        w->close();
        QVERIFY(w && w->isVisible());
        QVERIFY(rig.wait_summary(w, "0 of 2 phones provisioned"));
        // (The rows' facts are read again once the run is over: those reads are the window's.)
        static const QRegularExpression recipe_command(
            "^(reboot|shell (pm (disable-user|enable|uninstall|install-existing|list packages -[du])|appops |settings |"
            "dumpsys deviceidle |dpm ))");
        for (const QString& serial : {kA, kB}) {
            QCOMPARE(rig.state_of(w, serial), QString("Stopped at Apps"));
            // The disabling under way ended; nothing of the recipe was sent after it.
            QVERIFY(!rig.phone(serial).isPackageEnabled("org.example.notes"));
            const QStringList calls = rig.calls_to(serial);
            const qsizetype act = calls.indexOf(QRegularExpression("shell pm disable-user .*"));
            QVERIFY(act >= 0);
            for (const QString& c : calls.mid(act + 1))
                QVERIFY2(!recipe_command.match(c).hasMatch(), qPrintable(c));
            QVERIFY(rig.phone(serial).setting("global", "safe_boot_disallowed").isNull());
        }
        // The report keeps both phones with where they stopped.
        QVERIFY(TestApp::wait_for([&] { return w->export_button->isEnabled(); }));
        const QStringList reports = QDir(rig.t.app->setup->reports_dir()).entryList({"*.csv"}, QDir::Files);
        QCOMPARE(reports.size(), 1);
        QFile file(QDir(rig.t.app->setup->reports_dir()).filePath(reports.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString csv = QString::fromUtf8(file.readAll());
        for (const QString& serial : {kA, kB})
            QVERIFY2(csv.split("\r\n").filter("," + serial + ",").value(0).contains("Stopped at Apps"), qPrintable(csv));
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->running_tasks() == 0; }, 30000));
        w->close();
    }

    // Two phones that report one serial, beside A, in one run: every command to the two by
    // transport id, each with its own ending (the left one's install fails, the right one has an
    // account). The left one is plugged back into its port (a new transport id), and the retry
    // provisions it in its own row.
    void phones_that_share_a_serial_in_one_run()
    {
        const QString twin = QStringLiteral("0123456789ABCDEF");
        RackRig rig(3, {kA});
        PhoneSim left = rig.a.addPhoneAt(twin, "1-1.2", "demo");
        PhoneSim right = rig.a.addPhoneAt(twin, "1-1.3", "demo");
        right.setAccountCount(1);
        rig.others << left << right;
        rig.a.setEntries({{kA, "device", "1-1.1"}, {twin, "device", "1-1.2"}, {twin, "device", "1-1.3"}});
        RackWindow* w = rig.open();
        QVERIFY(w);
        QCOMPARE(w->rows.size(), 3);
        const QString left_id = rig.a.transportId(twin, "1-1.2");
        const QString right_id = rig.a.transportId(twin, "1-1.3");
        const int l = rig.row_of(w, twin + " #" + left_id);
        const int r = rig.row_of(w, twin + " #" + right_id);
        QVERIFY(l >= 0 && r >= 0);
        QCOMPARE(w->rows[l].tick->text(), "Pixel 7 (" + twin + ") on Port 1-1.2");
        QCOMPARE(w->rows[r].tick->text(), "Pixel 7 (" + twin + ") on Port 1-1.3");
        QCOMPARE(w->rows[l].accounts->text(), QString("0 accounts"));
        QCOMPARE(w->rows[r].accounts->text(), QString("1 account"));
        QCOMPARE(w->rows[r].identify->accessibleName(), "Identify Pixel 7 (" + twin + ") on Port 1-1.3");
        w->rows[r].tick->setChecked(true);
        QVERIFY(rig.ticked(w, kA) && w->rows[l].tick->isChecked());

        rig.a.addFault("-t " + left_id + " shell pm install *", 1, "", 0, 1, "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n");
        rig.a.clearCalls();
        w->start_button->click();
        QVERIFY(rig.wait_summary(w, "1 of 3 phones provisioned"));
        QCOMPARE(rig.state_of(w, kA), QString("Done"));
        QVERIFY2(w->rows[l].state->text().startsWith("Failed: "), qPrintable(w->rows[l].state->text()));
        QVERIFY2(w->rows[r].state->text().startsWith("Failed: Super Admin failed: "), qPrintable(w->rows[r].state->text()));
        for (const QString& c : rig.a.calls())
            QVERIFY2(!c.startsWith("-s " + twin), qPrintable(c));
        QVERIFY(rig.a.transportCalls(right_id).contains("shell dpm set-device-owner " + kComponent));
        QVERIFY(rig.a.transportCalls(left_id).filter(QRegularExpression("^shell dpm ")).isEmpty());
        QVERIFY(right.isPackageInstalled("com.halvencor.brenvolauncher"));
        QVERIFY(right.deviceOwner().isEmpty());
        QVERIFY(!left.isPackageInstalled("com.halvencor.brenvolauncher"));
        QCOMPARE(rig.a.deviceOwner(), kComponent);
        // Each phone's log lines carry its name, connection and all.
        QVERIFY(!rig.t.log_messages()
                     .filter(QRegularExpression("^" + QRegularExpression::escape(twin + " #" + right_id) + ": Device owner failed: .*already some accounts"))
                     .isEmpty());

        // Identify in the left row: that phone alone wakes and vibrates.
        w->rows[l].identify->click();
        QVERIFY(TestApp::wait_for([&] { return left.vibrations() == QStringList{"vibrator_manager 1000"}; }, 20000));
        QVERIFY(right.vibrations().isEmpty());

        // The left one plugged back into its port; the right one's account removed.
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->running_tasks() == 0; }, 30000));
        rig.a.clearFaults();
        right.setAccountCount(0);
        rig.a.replug(twin, "1-1.2");
        rig.t.app->coinbox_downloading = false;
        QString new_id;
        QVERIFY(TestApp::wait_for([&] {
            new_id = rig.a.transportId(twin, "1-1.2");
            for (const ListedEntry& e : rig.t.app->device->listed.get())
                if (e.serial == twin + " #" + new_id)
                    return new_id != left_id;
            return false;
        }, 20000));
        rig.t.app->coinbox_downloading = true;
        rig.a.clearCalls();
        w->retry_button->click();
        QVERIFY(rig.wait_summary(w, "3 of 3 phones provisioned"));
        QCOMPARE(w->rows.size(), 3);
        QCOMPARE(w->rows[l].state->text(), QString("Done"));
        QCOMPARE(w->rows[r].state->text(), QString("Done"));
        QCOMPARE(rig.a.transportCalls(new_id).filter(QRegularExpression("^shell pm install ")).size(), 1);
        QVERIFY(rig.a.calls().filter(QRegularExpression("^-t " + left_id + " ")).isEmpty());
        QCOMPARE(left.deviceOwner(), kComponent);
        QCOMPARE(right.deviceOwner(), kComponent);
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->running_tasks() == 0; }, 30000));
        w->close();
    }

    // Closing while phones work asks first (Cancel leaves all as it is). Kept, the window only
    // hides, the runs go on, the main window is not held, and the entry shows the same window
    // again. Stopped, each phone's install under way ends, its verification is switched back on,
    // and nothing more is sent to it.
    void closing_the_rack_mid_run()
    {
        RackRig rig(3, {kA, kB, kC});
        QPointer<RackWindow> w = rig.open();
        QVERIFY(w);
        QCOMPARE(w->windowModality(), Qt::NonModal); // "View Log" stays reachable
        rig.a.addFault(PhoneSim::Fault{"shell pm install *", 0, "", 4.0, 0, "", true});
        rig.a.clearCalls();
        w->start_button->click();
        QVERIFY(TestApp::wait_for([&] { return rig.a.calls().filter(QRegularExpression("^-s \\S+ shell pm install ")).size() == 3; }, 30000));
        w->close();
        QVERIFY(w->isVisible());
        QCOMPARE(rig.t.dialogs->texts("buttons"), QStringList{"Phones are still being provisioned.\nStop them\nKeep them running"});

        rig.t.dialogs->answer_button("Keep them running");
        w->close();
        QVERIFY(w && !w->isVisible());
        QVERIFY(!rig.t.app->setup->_wizard_open);
        // A wizard on one of its phones is refused meanwhile.
        use_phone(*rig.t.app, kA);
        rig.t.app->setup->start_install();
        QVERIFY(!rig.t.app->setup->_wizard);
        QVERIFY(!rig.t.log_messages().filter("A provisioning run is still working on ").isEmpty());
        rig.t.app->setup->rack_button->click();
        QCOMPARE(rig.t.app->setup->_rack.data(), w.data());
        QVERIFY(w->isVisible());
        QVERIFY(rig.t.app->setup->_wizard_open);
        QVERIFY(!rig.state_of(w, kA).isEmpty() && !rig.state_of(w, kA).startsWith("Stopped")); // the rows as they were

        rig.t.dialogs->answer_button("Stop them");
        w->close();
        QVERIFY(w && w->isVisible());
        QVERIFY(rig.wait_summary(w, "0 of 3 phones provisioned"));
        for (const QString& serial : {kA, kB, kC}) {
            QCOMPARE(rig.state_of(w, serial), QString("Stopped at Activating Super Admin"));
            const QStringList calls = rig.calls_to(serial);
            QVERIFY(rig.phone(serial).isPackageInstalled("com.halvencor.brenvolauncher"));
            QCOMPARE(rig.phone(serial).setting("global", "verifier_verify_adb_installs"), QString("1"));
            QCOMPARE(rig.phone(serial).setting("global", "package_verifier_enable"), QString("1"));
            QVERIFY(calls.filter(QRegularExpression("^shell (dpm|monkey) ")).isEmpty());
            QVERIFY(rig.phone(serial).deviceOwner().isEmpty());
        }
        QVERIFY(w->retry_button->isEnabled());
        QVERIFY(!w->reboot_button->isEnabled());
        QVERIFY(TestApp::wait_for([&] { return !rig.t.app->sessions->provisioning(kA); }));
        w->close(); // nothing runs: no question
        QVERIFY(TestApp::wait_for([&] { return w.isNull(); }));
        QCOMPARE(rig.t.dialogs->texts("buttons").size(), 3); // Cancel, kept, stopped
        QVERIFY(!rig.t.app->setup->_wizard_open);
    }

    // A phone an install wizard still works on keeps the rack from opening, with a line that
    // says why; once the run has ended the rack opens.
    void no_rack_over_a_phone_a_wizard_works_on()
    {
        RackRig rig(3, {kA, kB});
        QVERIFY(rig.settle());
        const QString serial = rig.t.app->take_phone().serial();
        QVERIFY(!serial.isEmpty());
        rig.a.addFault(PhoneSim::Fault{"install *", 0, "", 3.0, 1, "", true});
        rig.t.app->setup->start_install();
        QPointer<WizardWindow> wizard = rig.t.app->setup->_wizard;
        QVERIFY(wizard);
        QVERIFY(TestApp::wait_for([&] { return !rig.calls_to(serial).filter(QRegularExpression("^install ")).isEmpty(); }, 30000));
        rig.t.dialogs->answer_button("Keep it running");
        wizard->close();
        QVERIFY(TestApp::wait_for([&] { return wizard.isNull(); }));
        rig.t.app->setup->rack_button->click();
        QVERIFY(!rig.t.app->setup->_rack);
        QVERIFY(rig.t.log_messages().contains("A provisioning run is still working on " + serial));
        QVERIFY(TestApp::wait_for([&] { return !rig.t.app->sessions->provisioning(serial); }, 60000));
        rig.t.app->setup->rack_button->click();
        QVERIFY(rig.t.app->setup->_rack);
    }

    // Normal mode on a rack of two: B refuses the home app, so its row ends failed with the
    // phone's line and only A counts as provisioned; then a reboot refused by A's bridge says so
    // in A's row and in the log, and no "Reboot command sent" claims it.
    void a_refused_home_app_and_a_refused_reboot()
    {
        RackRig rig(3, {kA, kB});
        QVERIFY(rig.cache_apk(rig.t.app->names.normal_apk_filename, "4.2.0-normal"));
        RackWindow* w = rig.open();
        QVERIFY(w);
        w->normal_choice->setChecked(true);
        QVERIFY(rig.ticked(w, kA) && rig.ticked(w, kB));
        rig.a.addFault("-s " + kB + " shell cmd package set-home-activity *", 1, "", 0, 1, "Error: Failed to set default home.\n");
        w->start_button->click();
        QVERIFY(rig.wait_summary(w, "1 of 2 phones provisioned"));
        QCOMPARE(rig.state_of(w, kA), QString("Done"));
        QVERIFY2(rig.state_of(w, kB).startsWith("Failed: ") && rig.state_of(w, kB).contains("Error: Failed to set default home."),
                 qPrintable(rig.state_of(w, kB)));
        QVERIFY(!rig.phone(kB).homeActivity().contains("brenvolauncher"));
        QVERIFY(rig.phone(kA).homeActivity().contains("brenvolauncher"));

        QVERIFY(TestApp::wait_for([&] { return rig.t.app->running_tasks() == 0; }, 30000));
        rig.a.addFault("-s " + kA + " reboot", 1, "error: device unauthorized.\n", 0, 1);
        rig.t.dialogs->answer_yes_no(true); // "Reboot 1 phone?"
        w->reboot_button->click();
        QVERIFY(TestApp::wait_for([&] { return rig.t.log_messages().contains(kA + ": Reboot failed: error: device unauthorized."); }, 30000));
        QVERIFY(TestApp::wait_for([&] { return rig.state_of(w, kA) == "Reboot failed: error: device unauthorized."; }, 30000));
        QVERIFY(!rig.t.log_messages().contains(kA + ": Reboot command sent"));
        QCOMPARE(rig.phone(kA).rebootCount(), 0);
        QCOMPARE(rig.phone(kB).rebootCount(), 0); // not provisioned: not rebooted
    }

    // One install slot and three phones whose APK transfers take a second each: the transfers
    // take turns (three seconds at least, where side by side they would take one) and a phone
    // waiting says so in its row; the small commands around them do not wait, nor does the
    // phones' own work on the APK: a phone installs while the next one's APK crosses the bus.
    // Each pushed copy is installed from the phone's storage and removed after.
    void installs_take_turns_through_their_slots()
    {
        RackRig rig(1, {kA, kB, kC});
        RackWindow* w = rig.open();
        QVERIFY(w);
        rig.a.addFault(PhoneSim::Fault{"push *", 0, "", 1.0, 0, "", true});
        rig.a.addFault(PhoneSim::Fault{"shell pm install *", 0, "", 1.5, 0, "", true});
        rig.a.clearCalls();
        QElapsedTimer clock;
        clock.start();
        w->start_button->click();
        QSet<QString> waiting;
        QVERIFY(TestApp::wait_for([&] {
            for (const RackWindow::Row& r : w->rows)
                if (r.state->text() == "Waiting for install slot")
                    waiting.insert(r.serial);
            return w->status_label->text() == "3 of 3 phones provisioned";
        }, 60000));
        QVERIFY2(clock.elapsed() >= 3000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(waiting.size(), 2);
        // Every phone had its verification switched off before the first transfer began.
        const QStringList calls = rig.a.calls();
        const qsizetype first_push = calls.indexOf(QRegularExpression("-s \\S+ push .*"));
        QVERIFY(first_push > 0);
        QCOMPARE(calls.mid(0, first_push).filter("verifier_verify_adb_installs 0").size(), 3);
        // A later phone's push went out while an earlier one was still installing: the turn
        // ended with the transfer.
        const qsizetype first_install = calls.indexOf(QRegularExpression("-s \\S+ shell pm install .*"));
        const qsizetype second_push = calls.indexOf(QRegularExpression("-s \\S+ push .*"), first_push + 1);
        QVERIFY(first_install > first_push && second_push > first_push);
        QVERIFY2(second_push < calls.indexOf(QRegularExpression("-s \\S+ shell rm .*")), qPrintable(calls.join('\n')));
        for (const QString& serial : {kA, kB, kC}) {
            QCOMPARE(rig.calls_to(serial).filter(QRegularExpression("^(push|shell pm install|shell rm) ")),
                     (QStringList{"push " + rig.cached_apk() + " /data/local/tmp/superadminmain.apk",
                                  "shell pm install -r '/data/local/tmp/superadminmain.apk'",
                                  "shell rm -f '/data/local/tmp/superadminmain.apk'"}));
            QVERIFY(rig.phone(serial).isPackageInstalled("com.halvencor.brenvolauncher"));
        }
    }
};

QTEST_MAIN(TestRack)
#include "test_rack.moc"
