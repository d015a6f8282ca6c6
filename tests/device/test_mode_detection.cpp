// Install state, device owner and device mode read from the simulated phone, with the commands
// each refresh sends.
#include "bridge/launcher_app.h"
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "setup/setup_page.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kPkg = QString::fromLatin1(PACKAGE_NAME);
// The command strings in this group are compared whole with what the simulated phone recorded, and
// some also tell addFault which command to answer differently. A change in the wording sent by the
// application has to be repeated here.
const QString kList = "shell pm list packages " + kPkg;
const QString kPolicy = QStringLiteral("shell dumpsys device_policy");
const QString kAccounts = QStringLiteral("shell dumpsys account");
} // namespace

// Runs the real application object against a simulated phone and checks both the state left in the
// phone's session and the exact commands sent. The account dump is expected only where neither an
// installed launcher nor the owner flag has settled the mode.
class TestModeDetection : public QObject {
    Q_OBJECT
    QByteArray saved_path;

private slots:
    // Both run around every data row, and cleanup also runs after a failed check has left the test
    // early, so one row's PATH cannot leak into the next.
    void init() { saved_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", saved_path); }

    void refresh_data()
    {
        QTest::addColumn<QString>("package");  // installed package id, empty: none
        QTest::addColumn<QString>("version");  // its version name
        QTest::addColumn<bool>("owner");       // the launcher is device owner
        QTest::addColumn<int>("accounts");     // -1: the account dump has no count
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("calls");
        // Without the launcher the mode depends on the accounts, so a third command is needed.
        // With it, flavour and owner decide and the account dump is left out.
        const QStringList three{kList, kPolicy, kAccounts};
        const QStringList two{kList, kPolicy};
        QTest::newRow("no launcher, no accounts") << "" << "" << false << 0 << false << "superadmin" << three;
        QTest::newRow("no launcher, two accounts") << "" << "" << false << 2 << false << "normal" << three;
        QTest::newRow("no launcher, no count") << "" << "" << false << -1 << false << "unknown" << three;
        // One account would mean "normal" if accounts were counted. The flavour alone makes this
        // "superadmin", even with the owner removed.
        QTest::newRow("deviceowner build, owner removed")
            << kPkg << "4.2.0-deviceowner" << false << 1 << true << "superadmin" << two;
        QTest::newRow("normal build, owner") << kPkg << "3.1.0-normal" << true << 0 << true << "normal" << two;
        QTest::newRow("provisioning, owner") << kPkg << "4.0.0-provisioning" << true << 1 << true << "superadmin" << two;
        // The reverse case: zero accounts would mean "superadmin", so "normal" shows that the
        // account count plays no part once the launcher is installed.
        QTest::newRow("provisioning, not owner") << kPkg << "4.0.0-provisioning" << false << 0 << true << "normal" << two;
        QTest::newRow("no suffix, owner") << kPkg << "4.0.0" << true << 1 << true << "superadmin" << two;
        QTest::newRow("no suffix, not owner") << kPkg << "4.0.0" << false << 0 << true << "normal" << two;
        QTest::newRow("id with the launcher's prefix counts as installed")
            << kPkg + ".helper" << "1.0" << false << 0 << true << "normal" << two;
    }
    void refresh()
    {
        QFETCH(QString, package);
        QFETCH(QString, version);
        QFETCH(bool, owner);
        QFETCH(int, accounts);
        QFETCH(bool, installed);
        QFETCH(QString, mode);
        QFETCH(QStringList, calls);

        // Locals are destroyed in reverse order, so the application goes first, then the simulated
        // phone, and the folder holding its state last. Keep this order when adding objects.
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        if (!package.isEmpty())
            phone.addPackage(package, "Brenvo", version);
        if (owner) {
            phone.addPackage(kPkg, "Brenvo", version);
            phone.setDeviceOwner(launcher_cmd::component());
        }
        // For -1 the dump still exits with 0 but prints a text without a count, so "unknown" has
        // to come from reading the text and not from a failed command.
        if (accounts >= 0)
            phone.setAccountCount(accounts);
        else
            phone.addFault(kAccounts, 0, QString(), 0, 0, "Can't find service: account\n");
        phone.activate();
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        PhoneSession& session = use_phone(*t.app, "SIM0001");
        // This read has to come before the refresh. The calls expected from the refresh include no
        // query for the version, so the flavour it judges by must already be known from here.
        t.app->device->get_device_info(t.app->take_phone());
        // The read ends with a statistics fetch of its own; let it pass first.
        QVERIFY(TestApp::wait_for([&] { return phone.phoneCalls("SIM0001").contains("shell dumpsys battery"); }));
        QVERIFY(t.drain());
        // From here on the record holds only what the refresh sends, which the comparison of the
        // whole list at the end relies on.
        phone.clearCalls();

        t.app->device->update_setup_install_state();
        // The refresh does its work in the background, and the hidden section is the sign that its
        // result has arrived. isVisibleTo asks about the state relative to the window, so the
        // window itself need not be on screen.
        QVERIFY(TestApp::wait_for([&] { return !t.app->setup->no_device_section->isVisibleTo(t.window.get()); }));
        QCOMPARE(session.brenvo_installed.load(), installed);
        QCOMPARE(session.is_device_owner.load(), owner);
        QCOMPARE(device_mode_key(session.device_mode.get()), mode);
        // Comparing whole lists fixes the order and the number of commands too: a repeated or
        // additional query fails the row.
        QCOMPARE(phone.phoneCalls("SIM0001"), calls);
    }

    // A device-policy dump naming the launcher while another app holds "Device Owner:" still
    // counts, and the stored owner flag then skips the account dump.
    void owner_flag_from_dump_skips_account_dump()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        // Three accounts would give "normal" if they were counted, so "superadmin" below can only
        // come from the owner flag.
        phone.setAccountCount(3);
        // The owner line names com.example.kiosk, and the launcher appears only among the enabled
        // admins.
        phone.addFault(kPolicy, 0, QString(), 0, 0,
                       "  Device Owner: \n    admin=ComponentInfo{com.example.kiosk/.Admin}\n"
                       "  Enabled Device Admins:\n    " + kPkg + "/.DeviceAdminReceiver:\n");
        phone.activate();
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        PhoneSession& session = use_phone(*t.app, "SIM0001");
        QCOMPARE(device_mode_key(t.app->device->detect_device_mode(t.app->take_phone())), QString("superadmin"));
        QVERIFY(session.is_device_owner);
        QVERIFY(!phone.phoneCalls("SIM0001").contains(kAccounts));
    }

    // Without a phone nothing is sent and nothing stored; a command that times out answers
    // false or "unknown".
    void no_phone_and_failures()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.activate();
        TestApp t;
        // Shrinks the unit of the adb timeouts, so the delayed answers further down arrive too
        // late without the test waiting out full-length timeouts.
        t.start([](Settings&, Timings& tm) { tm.adb_timeout_unit_ms = 10; });
        t.app->bridge->check_adb();
        phone.clearCalls();
        // No phone has been chosen yet, so take_phone() has none to hand over. The checks must
        // answer at once, and must not create a session by asking.
        QVERIFY(!t.app->device->check_brenvo_installed(t.app->take_phone()));
        QVERIFY(!t.app->device->check_device_owner(t.app->take_phone()));
        QCOMPARE(device_mode_key(t.app->device->check_device_owner_eligible(t.app->take_phone())), QString("unknown"));
        QVERIFY(phone.phoneCalls("SIM0001").isEmpty());
        QVERIFY(t.app->sessions->all().isEmpty());

        PhoneSession& session = use_phone(*t.app, "SIM0001");
        // Set to true beforehand so that the last check can tell a kept value from one overwritten
        // by the failed read.
        session.brenvo_installed = true;
        // Both late answers would be favourable: "Accounts: 0" means "superadmin" and the package
        // line means installed. Getting "unknown" and false therefore proves that the timeout
        // decided, not the text.
        phone.addFault(kAccounts, 0, QString(), 2.0, 0, "  Accounts: 0\n");
        phone.addFault(kList, 0, QString(), 2.0, 0, "package:" + kPkg + "\n");
        QCOMPARE(device_mode_key(t.app->device->check_device_owner_eligible(t.app->take_phone())), QString("unknown"));
        QVERIFY(!t.app->device->check_brenvo_installed(t.app->take_phone()));
        QVERIFY(t.log_messages().contains("Command timed out"));
        // A read that did not answer leaves what the session knew.
        QVERIFY(session.brenvo_installed);
    }
};

// TestApp brings a window with it, so this test needs the full GUI application object.
QTEST_MAIN(TestModeDetection)
#include "test_mode_detection.moc"
