// Provisioning a rack of phones at once against simulated phones behind one bridge: one plan,
// several phones, per-phone endings, install slots, the retry of the failed phones and the reboot.
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "device/install_state.h"
#include "setup/install_slots.h"
#include "setup/rack_rules.h"
#include "setup/rack_window.h"
#include "setup/setup_page.h"
#include "setup/wizard_window.h"
#include "support/fixture_text.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QCheckBox>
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
        QList<QPair<QString, QString>> devices;
        for (const QString& s : serials) {
            if (s != kA)
                others << a.addPhone(s, "demo");
            devices.append({s, "device"});
        }
        a.setDevices(devices);
        a.setServerRunning(true);
        a.activate();
        t.start([install_slots](Settings&, Timings& tm) {
            tm.connect_attempts = 1;
            tm.install_slots = install_slots;
        });
        QFile apk(QDir(t.dir.path()).filePath(t.app->names.apk_filename));
        if (apk.open(QIODevice::WriteOnly))
            apk.write("package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\n");
        apk.close();
        t.app->bridge->check_adb();
        t.app->device->auto_detect_device();
    }
    ~RackRig()
    {
        t.app->is_busy = true;
        t.drain();
        qputenv("PATH", saved_path);
    }
    PhoneSim& phone(const QString& serial)
    {
        for (PhoneSim& p : others)
            if (p.stateDir().endsWith("/" + serial))
                return p;
        return a;
    }
    // Opens the rack once every phone is known and its facts are read; the poll stops listing.
    RackWindow* open()
    {
        if (!TestApp::wait_for([&] { return t.app->setup->rack_button->isVisibleTo(t.app->root); }))
            return nullptr;
        if (!TestApp::wait_for([&] { return t.app->device->ready_phones().size() == 1 + others.size(); }))
            return nullptr;
        t.app->is_busy = true;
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
            f.accounts_mode = "unknown";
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
        // A phone never started counts for nothing; one that left is retried like one that failed.
        const RackTally t = rack_tally({RackEnd::Done, RackEnd::Disconnected, RackEnd::None, RackEnd::Done},
                                       {true, true, false, true});
        QCOMPARE(t.done, 2);
        QCOMPARE(t.started, 3);
        QVERIFY(t.any_to_retry);
        QVERIFY(!rack_tally({RackEnd::Done, RackEnd::Failed}, {true, false}).any_to_retry);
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
        QCOMPARE(w->rows[rig.row_of(w, kA)].tick->text(), "Pixel 7 (" + kA + ")");
        QCOMPARE(w->rows[rig.row_of(w, kA)].android->text(), QString("14"));
        QCOMPARE(w->rows[rig.row_of(w, kB)].accounts->text(), QString("1 account"));
        QCOMPARE(w->rows[rig.row_of(w, kA)].launcher->text(), QString("No launcher"));
        QVERIFY(rig.ticked(w, kA) && !rig.ticked(w, kB) && rig.ticked(w, kC) && rig.ticked(w, kD));
        // Normal ticks every phone; back to Super Admin ticks the eligible ones again.
        w->normal_choice->setChecked(true);
        QVERIFY(rig.ticked(w, kB));
        w->super_admin_choice->setChecked(true);
        QVERIFY(!rig.ticked(w, kB));
        // The single wizard does not open beside the rack.
        rig.t.app->device_connected = true;
        rig.t.app->setup->start_install();
        QVERIFY(!rig.t.app->setup->_wizard);

        rig.a.addFault("-s " + kC + " shell dpm set-device-owner*", 255,
                       fixture_text("android/dpm-set-device-owner.accounts.android12-14.stderr.txt"));
        rig.a.addFault(PhoneSim::Fault{"-s " + kD + " install *", 0, "", 1.5, 1, "", true});
        rig.a.clearCalls();
        w->start_button->click();
        QVERIFY(!w->start_button->isEnabled());
        QVERIFY(TestApp::wait_for([&] { return rig.calls_to(kD).filter(QRegularExpression("^install ")).size() == 1; }, 30000));
        rig.a.setDevices({{kA, "device"}, {kB, "device"}, {kC, "device"}});
        QVERIFY(rig.wait_summary(w, "1 of 3 phones provisioned"));

        QCOMPARE(rig.state_of(w, kA), QString("Done"));
        QCOMPARE(rig.state_of(w, kB), QString());
        QVERIFY2(rig.state_of(w, kC).startsWith("Failed: Super Admin failed: "), qPrintable(rig.state_of(w, kC)));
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
        QVERIFY(log.contains(kD + ": Disconnected at Installing App on Device"));
        QVERIFY(log.contains("1 of 3 phones provisioned"));
        QVERIFY(w->retry_button->isEnabled());
        QVERIFY(w->reboot_button->isEnabled());

        // D is back and C's refusal is gone: the retry runs C and D, nothing else.
        QVERIFY(TestApp::wait_for([&] { return rig.t.app->running_tasks() == 0; }, 30000));
        rig.a.clearFaults();
        rig.a.setDevices({{kA, "device"}, {kB, "device"}, {kC, "device"}, {kD, "device"}});
        rig.a.clearCalls();
        w->retry_button->click();
        QVERIFY(rig.wait_summary(w, "3 of 3 phones provisioned"));
        // A is the phone shown: its own refresh after its install may still be reading it, but
        // nothing of the provisioning reaches it again.
        static const QRegularExpression provisioning("^(install |shell (dpm |monkey |settings put ))");
        QVERIFY(rig.calls_to(kA).filter(provisioning).isEmpty());
        QVERIFY(rig.calls_to(kB).isEmpty());
        QVERIFY(rig.calls_to(kC).contains("shell dpm set-device-owner " + kComponent));
        QVERIFY(!rig.calls_to(kD).filter(QRegularExpression("^install ")).isEmpty());
        QCOMPARE(rig.state_of(w, kC), QString("Done"));
        QCOMPARE(rig.state_of(w, kD), QString("Done"));
        QVERIFY(!w->retry_button->isEnabled());

        rig.a.clearCalls();
        w->reboot_button->click();
        QVERIFY(TestApp::wait_for([&] { return rig.t.log_messages().filter(": Reboot command sent").size() == 3; }, 30000));
        for (const QString& s : {kA, kC, kD})
            QCOMPARE(rig.phone(s).rebootCount(), 1);
        QCOMPARE(rig.phone(kB).rebootCount(), 0);
        QVERIFY(rig.calls_to(kB).isEmpty());

        w->close();
        QVERIFY(!rig.t.app->setup->_wizard_open);
    }

    // Normal mode on a rack of two: B refuses the home app, so its row ends failed with the
    // phone's line and only A counts as provisioned; then a reboot refused by A's bridge says so
    // in A's row and in the log, and no "Reboot command sent" claims it.
    void a_refused_home_app_and_a_refused_reboot()
    {
        RackRig rig(3, {kA, kB});
        QFile apk(QDir(rig.t.dir.path()).filePath(rig.t.app->names.normal_apk_filename));
        QVERIFY(apk.open(QIODevice::WriteOnly));
        apk.write("package=com.halvencor.brenvolauncher\nversion_name=4.2.0-normal\n");
        apk.close();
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
        w->reboot_button->click();
        QVERIFY(TestApp::wait_for([&] { return rig.t.log_messages().contains(kA + ": Reboot failed: error: device unauthorized."); }, 30000));
        QVERIFY(TestApp::wait_for([&] { return rig.state_of(w, kA) == "Reboot failed: error: device unauthorized."; }, 30000));
        QVERIFY(!rig.t.log_messages().contains(kA + ": Reboot command sent"));
        QCOMPARE(rig.phone(kA).rebootCount(), 0);
        QCOMPARE(rig.phone(kB).rebootCount(), 0); // not provisioned: not rebooted
    }

    // One install slot and three phones whose installs take a second each: the installs take
    // turns (three seconds at least, where side by side they would take one) and a phone
    // waiting says so in its row; the small commands around the installs do not wait.
    void installs_take_turns_through_their_slots()
    {
        RackRig rig(1, {kA, kB, kC});
        RackWindow* w = rig.open();
        QVERIFY(w);
        rig.a.addFault(PhoneSim::Fault{"install *", 0, "", 1.0, 0, "", true});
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
        // Every phone had its verification switched off before the first install began.
        const QStringList calls = rig.a.calls();
        const qsizetype first_install = calls.indexOf(QRegularExpression("-s \\S+ install .*"));
        QVERIFY(first_install > 0);
        QCOMPARE(calls.mid(0, first_install).filter("verifier_verify_adb_installs 0").size(), 3);
    }
};

QTEST_MAIN(TestRack)
#include "test_rack.moc"
