// The operations that pages, wizards and the rack share, run against the simulated phone without
// any window: what each returns is what the page then shows.
#include "bridge/bridge.h"
#include "core/services.h"
#include "device/device_tracker.h"
#include "device/phone_sessions.h"
#include "operations/app_launch.h"
#include "operations/device_owner.h"
#include "operations/home_app.h"
#include "operations/reboot.h"
#include "support/fixture_text.h"
#include "support/phone_answer.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Drives the shared phone operations against a simulated phone and checks what each one returns. A
// test that needs a phone builds a fresh Rig, seeds packages, an owner or faults, calls the
// operation through the bridge and then compares both the returned answer and, in several tests,
// what the phone recorded or now holds. The bridge's list of ready serials is set by hand, so
// emptying it plays a phone that left without touching the simulator. Outcomes pass through the
// data tables as int, so expected and actual values are both cast.
const QString kSerial = QStringLiteral("28141FDH2000AB"); // the "demo" phone
const QString kPkg = QStringLiteral("com.halvencor.brenvolauncher");
const QString kComponent = QStringLiteral("com.halvencor.brenvolauncher/com.halvencor.brenvolauncher.DeviceAdminReceiver");

// Member order matters here. The phone is built from the path of `state`, and the members are
// destroyed in reverse, so the tracker goes before the sessions, bridge and services it was built
// on, and the temporary folders outlive whatever works in them.
struct Rig {
    QTemporaryDir state;
    PhoneSim phone{state.path()};
    QTemporaryDir dir;
    std::unique_ptr<Services> services;
    std::unique_ptr<Bridge> bridge;
    PhoneSessions sessions;
    std::unique_ptr<DeviceTracker> device;

    // A failed makePhone ends the whole program: a QVERIFY here would only return from the
    // constructor and let the test go on with null services and bridge.
    explicit Rig(const QString& profile = QStringLiteral("demo"))
    {
        if (!phone.makePhone(profile))
            qFatal("the simulated phone could not be made");
        phone.activate();
        Settings s;
        s.base_dir = dir.path();
        // A loopback address, so nothing asked of the product site can leave the machine.
        s.product_site_url = QStringLiteral("http://127.0.0.1:9");
        services = std::make_unique<Services>(s, TestApp::fast_timings(), QStringLiteral("coinbox.bin"));
        bridge = std::make_unique<Bridge>(*services);
        device = std::make_unique<DeviceTracker>(*services, *bridge, sessions);
        bridge->check_adb();
        // The same serial is announced whatever the profile, so any profile passed to the
        // constructor must describe a phone with kSerial; "demo-accounts" is used that way below.
        bridge->set_ready_serials({kSerial});
    }
    // Drops the levels and keeps the order of the log, so tests can look for a line by its exact
    // text.
    QStringList messages() const
    {
        QStringList out;
        for (const auto& [message, level] : services->log.snapshot())
            out << message;
        return out;
    }
};
} // namespace

class TestPhoneOperations : public QObject {
    Q_OBJECT

private slots:
    // The bridge's own answer decides; a refusal keeps its first line, the phone's own words.
    void reboot_answers_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("line");
        QTest::newRow("sent") << "adb-reboot.success" << 0 << int(RebootOutcome::Sent) << "";
        QTest::newRow("unauthorized") << "adb-reboot.unauthorized" << 1 << int(RebootOutcome::Refused)
                                      << "error: device unauthorized.";
        QTest::newRow("offline") << "adb-reboot.offline" << 1 << int(RebootOutcome::Refused) << "error: device offline";
        QTest::newRow("no device") << "adb-reboot.no-device" << 1 << int(RebootOutcome::Refused)
                                   << "error: no devices/emulators found";
    }
    // No rig is needed: judge_reboot works on a recorded answer alone. The row's name gets the
    // folder in front, so "adb-reboot.offline" is read as "android/adb-reboot.offline" and paired
    // with the row's exit code 1.
    void reboot_answers()
    {
        QFETCH(QString, fixture);
        QFETCH(int, exit_code);
        const RebootAnswer a = judge_reboot(phone_answer("android/" + fixture, exit_code));
        QTEST(int(a.outcome), "outcome");
        QTEST(a.line, "line");
        // Holds for all four rows, even the one saying "no devices/emulators found": an answer
        // that adb gave counts as a refusal, not as a phone that left.
        QVERIFY(!a.phone_gone);
    }

    // Sent to the phone it was given; a phone that left is told apart from a refusal, so that the
    // runner's one line about it is not followed by another.
    void reboot_on_the_phone()
    {
        // One rig serves three cases, and their order counts: the ready list is emptied last,
        // because the first reboot needs the phone in it.
        Rig r;
        const RebootAnswer sent = reboot_phone(*r.bridge, Phone(kSerial));
        QCOMPARE(int(sent.outcome), int(RebootOutcome::Sent));
        // The logged command carries "-s" with the serial, which proves that the reboot was aimed
        // at the given phone and not at whichever one is attached.
        QVERIFY(r.messages().contains("$ adb -s 28141FDH2000AB reboot"));

        // A default-built Phone means that none was chosen. Nothing runs, and phone_gone stays
        // false because there was no phone to lose.
        const RebootAnswer none = reboot_phone(*r.bridge, Phone());
        QCOMPARE(int(none.outcome), int(RebootOutcome::NotRun));
        QCOMPARE(none.line, QString("No device connected"));
        QVERIFY(!none.phone_gone);

        // The simulator could still answer; only the bridge no longer lists the phone. The outcome
        // is NotRun as in the case before, so phone_gone and the line are what tell the two apart.
        r.bridge->set_ready_serials({});
        const RebootAnswer gone = reboot_phone(*r.bridge, Phone(kSerial));
        QCOMPARE(int(gone.outcome), int(RebootOutcome::NotRun));
        QVERIFY(gone.phone_gone);
        QCOMPARE(gone.line, QString("phone 28141FDH2000AB was disconnected"));
    }

    void home_app_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("package");
        QTest::newRow("the stock launcher") << "" << int(HomeKind::Other) << "com.android.launcher3";
        // The home app is given in its short form, with "/.MainActivity" after the package; the
        // expected answer is only the part before the slash.
        QTest::newRow("the launcher") << kPkg + "/.MainActivity" << int(HomeKind::Brenvo) << kPkg;
    }
    void home_app()
    {
        QFETCH(QString, home);
        Rig r;
        // An empty name leaves the phone as its profile made it, so the stock launcher is what
        // must be found.
        if (!home.isEmpty()) {
            r.phone.addPackage(kPkg, "Brenvo", "4.2.0");
            r.phone.setPackageValue(kPkg, "home_activity", kPkg + ".MainActivity");
            r.phone.setHomeActivity(home);
        }
        const HomeApp found = read_home_app(*r.bridge, Phone(kSerial));
        QTEST(int(found.kind), "kind");
        QTEST(found.package, "package");
    }

    // Only the owner dump read after the broadcast tells; an unreadable dump proves nothing.
    void owner_removal_data()
    {
        QTest::addColumn<bool>("ignores");
        QTest::addColumn<bool>("dump_fails");
        QTest::addColumn<int>("outcome");
        QTest::newRow("removed") << false << false << int(OwnerRemoval::Removed);
        QTest::newRow("the app keeps it") << true << false << int(OwnerRemoval::StillOwner);
        // The phone does drop the owner in this row, yet the answer may not say Removed, because
        // the dump that would prove it failed.
        QTest::newRow("dump unreadable") << false << true << int(OwnerRemoval::Unconfirmed);
    }
    // The launcher starts as device owner in every row. The flag decides whether it obeys the
    // broadcast, the fault whether the result can be read afterwards.
    void owner_removal()
    {
        QFETCH(bool, ignores);
        QFETCH(bool, dump_fails);
        Rig r;
        r.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        r.phone.setDeviceOwner(kComponent);
        r.phone.setPackageFlag(kPkg, "ignores_clear_owner", ignores);
        if (dump_fails)
            r.phone.addFault("shell dumpsys device_policy", 1, "Can't find service: device_policy\n");
        const OwnerRemovalAnswer a = remove_launcher_owner(*r.bridge, *r.device, Phone(kSerial), 0);
        QTEST(int(a.outcome), "outcome");
        // The broadcast's own answer is kept as the line in every row, whatever the dump then
        // says.
        QVERIFY(a.line.startsWith("Broadcasting: Intent"));
        // Asks the simulated phone directly, independent of the returned outcome. With `ignores`
        // false the owner is gone even in the unreadable row, where the answer is only
        // Unconfirmed.
        QCOMPARE(r.phone.deviceOwner().isEmpty(), !ignores);
    }

    // Making the launcher home and opening it after an install: the phone's own refusal, or
    // why nothing ran (a phone that left is not a refusal).
    void launcher_home_and_open_data()
    {
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("gone");
        QTest::addColumn<int>("home");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("opened");
        QTest::newRow("taken") << false << false << int(HomeSetting::Set) << "" << true;
        QTest::newRow("refused") << true << false << int(HomeSetting::Refused) << "Error: Failed to set default home."
                                 << false;
        QTest::newRow("phone gone") << false << true << int(HomeSetting::NotRun) << "phone 28141FDH2000AB was disconnected"
                                    << false;
    }
    void launcher_home_and_open()
    {
        QFETCH(bool, refuse);
        QFETCH(bool, gone);
        Rig r;
        r.phone.addPackage(kPkg, "Brenvo", "4.2.0-normal");
        r.phone.setPackageValue(kPkg, "home_activity", kPkg + ".MainActivity");
        // Both commands are refused at once, so one row covers the two operations; each must judge
        // its own answer.
        if (refuse) {
            r.phone.addFault("shell cmd package set-home-activity *", 1, "", 0, 0,
                             fixture_text("android/cmd-package-set-home-activity.fail.txt"));
            // monkey finding no launchable activity exits 252 without the word "error"
            r.phone.addFault("shell monkey *", 252, fixture_text("android/monkey-launch.no-activities.stderr.txt"), 0, 0,
                             fixture_text("android/monkey-launch.no-activities.txt"));
        }
        if (gone)
            r.bridge->set_ready_serials({});
        const HomeSettingAnswer home = make_launcher_home(*r.bridge, Phone(kSerial));
        QTEST(int(home.outcome), "home");
        QTEST(home.line, "line");
        QTEST(open_launcher_app(*r.bridge, Phone(kSerial)), "opened");
        // The refused row must have sent this command as well: its false comes from the phone's
        // answer, while for a phone that left it comes from nothing being sent.
        QCOMPARE(r.phone.phoneCalls(kSerial).contains("shell monkey -p com.halvencor.brenvolauncher -c "
                                                      "android.intent.category.LAUNCHER 1"),
                 !gone);
    }

    // "already" is the answer for any owner: only then is the dump read, and only when the caller
    // has not stopped meanwhile. The refusals keep the phone's answer for the line shown.
    void owner_setting_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("owner");      // the device owner before
        QTest::addColumn<QString>("refusal");    // the phone's answer to set-device-owner, when faulted
        QTest::addColumn<bool>("dump_fails");
        QTest::addColumn<bool>("look");          // what the caller's may_look answers
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("owner_package");
        QTest::addColumn<bool>("dump_read");
        // A component is package, slash, class. The OtherApp row expects only the package back,
        // here "com.example.kiosk".
        const QString kiosk = "com.example.kiosk/com.example.kiosk.AdminReceiver";
        QTest::newRow("set") << "demo" << "" << "" << false << true << int(OwnerSetting::Set) << "" << false;
        // This refusal comes from the profile itself, not from a fault, so the refusal column
        // stays empty.
        QTest::newRow("accounts") << "demo-accounts" << "" << "" << false << true << int(OwnerSetting::AccountsPresent)
                                  << "" << false;
        QTest::newRow("several users")
            << "demo" << ""
            << "Not allowed to set the device owner because there are already several users on the device.\n" << false
            << true << int(OwnerSetting::SeveralUsers) << "" << false;
        QTest::newRow("unknown admin") << "demo" << "" << "Error: Unknown admin: ComponentInfo{x/y}\n" << false << true
                                       << int(OwnerSetting::Failed) << "" << false;
        QTest::newRow("already, the launcher") << "demo" << kComponent << "" << false << true
                                               << int(OwnerSetting::AlreadyLauncher) << "" << true;
        QTest::newRow("already, another app") << "demo" << kiosk << "" << false << true << int(OwnerSetting::OtherApp)
                                              << "com.example.kiosk" << true;
        // The launcher really is the owner here, but with the dump failing the answer must not
        // claim it.
        QTest::newRow("already, dump unreadable") << "demo" << kComponent << "" << true << true
                                                  << int(OwnerSetting::Unconfirmed) << "" << true;
        QTest::newRow("already, stopped before the look") << "demo" << kComponent << "" << false << false
                                                          << int(OwnerSetting::NotLooked) << "" << false;
    }
    // Each row sets the phone up from three independent parts: the owner before, a faulted answer
    // to the set command, and a failing dump. The callback counts its calls as well as answering.
    void owner_setting()
    {
        QFETCH(QString, profile);
        QFETCH(QString, owner);
        QFETCH(QString, refusal);
        QFETCH(bool, dump_fails);
        QFETCH(bool, look);
        QFETCH(int, outcome);
        Rig r(profile);
        r.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
        // Must be the class half of kComponent, since the phone's owner is compared with
        // kComponent after a successful set.
        r.phone.setPackageValue(kPkg, "admin_receiver", "com.halvencor.brenvolauncher.DeviceAdminReceiver");
        r.phone.setDeviceOwner(owner);
        if (!refusal.isEmpty())
            r.phone.addFault("shell dpm set-device-owner *", 255, refusal);
        if (dump_fails)
            r.phone.addFault("shell dumpsys device_policy", 1, "Can't find service: device_policy\n");
        int looks = 0;
        const OwnerSettingAnswer a = set_launcher_owner(*r.bridge, *r.device, Phone(kSerial), [&] {
            ++looks;
            return look;
        });
        QCOMPARE(int(a.outcome), outcome);
        QTEST(a.owner_package, "owner_package");
        QTEST(r.phone.phoneCalls(kSerial).contains("shell dumpsys device_policy"), "dump_read");
        // Asked only before a look, never for an answer that needs none.
        QCOMPARE(looks, QString(QTest::currentDataTag()).startsWith("already") ? 1 : 0);
        // owner() is true for Set and AlreadyLauncher alone; Unconfirmed and NotLooked stay false
        // although the launcher owns the phone in those rows.
        QCOMPARE(a.owner(), outcome == int(OwnerSetting::Set) || outcome == int(OwnerSetting::AlreadyLauncher));
        // Only the Set row may change the phone; in the others the owner must be what it was
        // before, empty included.
        QCOMPARE(r.phone.deviceOwner(), outcome == int(OwnerSetting::Set) ? kComponent : owner);
        if (!refusal.isEmpty())
            QVERIFY(a.answer.combined().contains(refusal.trimmed()));
    }
};

// Runs on a QCoreApplication without a GUI, so an operation that created a widget would abort the
// test.
QTEST_GUILESS_MAIN(TestPhoneOperations)
#include "test_phone_operations.moc"
