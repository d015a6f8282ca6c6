// Plugging the simulated phone in: the poll finds it, the phone panel and the cards fill, and
// the right column settles on what the phone's state calls for. Unplugging brings the start
// face back.
#include "bridge/launcher_app.h"
#include "setup/card_bar.h"
#include "setup/phone_canvas.h"
#include "setup/setup_page_probe.h"
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "setup/setup_page.h"

#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>

// Drives the app against a simulated phone, one full plug-in and unplug for each data row. A row
// builds the phone, starts a fresh app, waits for a log line or a widget text, then checks the
// rest of that group without waiting. PATH is saved and restored around each row, so a change made
// during one row cannot reach the next.
class TestSetupEndToEnd : public QObject {
    Q_OBJECT
    QByteArray saved_path;

private slots:
    void init() { saved_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", saved_path); }

    // Empty cards and status mean "not compared" outside the install section. The commands column
    // is a plain cell count, 5 under "Device Commands" and 4 under "Advanced Options".
    void plug_in_and_out_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("launcher"); // version name of an installed launcher; empty: none
        QTest::addColumn<QString>("section");  // install, configure, none
        QTest::addColumn<QString>("cards");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("commands");
        QTest::newRow("no accounts") << "demo" << "" << "install" << "S"
                                     << "\u2713 Device eligible for Super Admin mode (no accounts detected)"
                                     << "Device Commands" << 5;
        QTest::newRow("with accounts") << "demo-accounts" << "" << "install" << "N"
                                       << "\u26A0 Accounts detected on device - Super Admin not available"
                                       << "Advanced Options" << 4;
        QTest::newRow("normal launcher installed") << "demo-accounts" << "3.1.0-normal" << "configure" << "" << ""
                                                   << "Advanced Options" << 4;
    }
    void plug_in_and_out()
    {
        QFETCH(QString, profile);
        QFETCH(QString, launcher);
        QFETCH(QString, section);
        QFETCH(QString, cards);
        QFETCH(QString, status);
        QFETCH(QString, heading);
        QFETCH(int, commands);

        // Locals are destroyed in reverse order: the app goes first, then the simulated phone, and
        // last the directory the phone was given. Keep the three declarations in this order.
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone(profile));
        // The package is added before the app starts, so the first read of the phone already finds
        // the launcher.
        if (!launcher.isEmpty())
            phone.addPackage(QString::fromLatin1(PACKAGE_NAME), "Brenvo", launcher);
        phone.activate();
        TestApp t;
        t.start([](Settings&, Timings& tm) { tm.connect_attempts = 3; });
        BrenvoManager* app = t.app;
        app->bridge->check_adb();
        app->device->auto_detect_device();
        QVERIFY(t.wait_for_log("Device connected: 28141FDH2000AB"));

        // Phone panel and navigation bar.
        PhoneCanvas* c = app->setup->phone_canvas;
        // Before its properties are read, a connected phone shows its serial as its name. Waiting
        // for the model therefore waits for the read, not just for the connection.
        QVERIFY(TestApp::wait_for([&] { return c->text(app->setup->_phone_device_name_id) == "google Pixel 7"; }));
        QVERIFY(c->is_shown(app->setup->_phone_connected_icon_id));
        QVERIFY(!c->is_shown(app->setup->waiting_label_id));
        QCOMPARE(c->text(app->setup->_phone_device_details_id), QString("Android 14 (SDK 34)"));
        QCOMPARE(c->text(app->setup->_phone_serial_id), QString("Serial: 28141FDH2000AB"));
        // The version line depends on the launcher column: hidden when that is empty, otherwise
        // "Brenvo v3.1.0-normal" with the suffix kept.
        QCOMPARE(c->is_shown(app->setup->_phone_app_version_id), !launcher.isEmpty());
        if (!launcher.isEmpty())
            QCOMPARE(c->text(app->setup->_phone_app_version_id), "Brenvo v" + launcher);
        QCOMPARE(app->device_name_label->text(), QString("google Pixel 7"));

        // Device cards, from the simulated phone's df, meminfo and battery.
        QVERIFY(TestApp::wait_for([&] { return app->setup->battery_label->text() == "Level:  77%  (Charging)"; }));
        // No further wait is needed after the battery text, because one set of readings fills the
        // storage, memory and battery cards together.
        QCOMPARE(app->setup->storage_int_avail->text(), QString("Available:  60.4G"));
        QCOMPARE(app->setup->storage_int_total->text(), QString("Total space:  108.6G"));
        QCOMPARE(app->setup->storage_ram_avail->text(), QString("Available:  2.8G"));
        QCOMPARE(app->setup->storage_ram_total->text(), QString("Total:  7.3G"));
        // The bar shows the used share, not the free one: 1 - 60.4 / 108.6 is about 0.44.
        QVERIFY(bar_fraction(app->setup->storage_int_bar) > 0.4 && bar_fraction(app->setup->storage_int_bar) < 0.5);
        QCOMPARE(bar_fraction(app->setup->battery_bar), 0.77);

        // Right column.
        QVERIFY(TestApp::wait_for([&] { return !shown(app, app->setup->no_device_section); }));
        // Both sections are compared in each row, so a section that wrongly stays visible fails as
        // surely as a missing one.
        QCOMPARE(shown(app, app->setup->install_section), section == "install");
        QCOMPARE(shown(app, app->setup->configure_section), section == "configure");
        if (section == "install") {
            QCOMPARE(shown(app, app->setup->install_superadmin_card), cards.contains('S'));
            QCOMPARE(shown(app, app->setup->install_normal_card), cards.contains('N'));
            QCOMPARE(app->setup->mode_status_label->text(), status);
        }
        if (section == "configure")
            QCOMPARE(grid_captions(app->setup->configure_grid).join('|'), QString("Close App|Uninstall Brenvo|Restore Launcher"));
        QVERIFY(shown(app, app->setup->adv_options_container));
        QCOMPARE(app->setup->adv_options_label->text(), heading);
        QCOMPARE(grid_cells(app->setup->adv_grid).size(), commands);

        // Unplugged: start face, empty cards, no commands.
        QVERIFY(t.drain());
        phone.clearDevices();
        QVERIFY(t.wait_for_log("Device disconnected"));
        // The log line may come before the widgets change, so the start face is polled for. The
        // three hidden sections are then checked at once.
        QVERIFY(TestApp::wait_for([&] { return shown(app, app->setup->no_device_section); }));
        QVERIFY(!shown(app, app->setup->install_section));
        QVERIFY(!shown(app, app->setup->configure_section));
        QVERIFY(!shown(app, app->setup->adv_options_container));
        // The canvas is polled separately, so it need not change in the same step as the right
        // column.
        QVERIFY(TestApp::wait_for([&] { return c->is_shown(app->setup->waiting_label_id); }));
        QCOMPARE(c->text(app->setup->waiting_label_id), QString("\u23F3 Waiting for device..."));
        QCOMPARE(app->setup->battery_label->text(), QString("Level:  --"));
        QCOMPARE(app->setup->storage_int_total->text(), QString("Total space:  --"));
    }
};

// The class with Q_OBJECT lives in a source file, so the moc output has to be included below it.
QTEST_MAIN(TestSetupEndToEnd)
#include "test_setup_end_to_end.moc"
