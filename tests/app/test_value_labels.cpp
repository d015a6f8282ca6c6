// What a screen reader reads of the labels that show a changing value: their name, and the value
// shown as their description, kept current; and no label anywhere hides the text it shows.
#include "support/accessible_text.h"
#include "coinbox/coinbox_bench.h"
#include "support/test_app.h"
#include "ui/palette.h"
#include "coinbox/coinbox_page.h"
#include "app/phone_display.h"
#include "device/device_tracker.h"
#include "security/security_page.h"
#include "setup/phone_canvas.h"
#include "setup/setup_page.h"
#include "setup/wizard_window.h"

#include <QAccessible>
#include <QLabel>
#include <QMainWindow>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class TestValueLabels : public QObject {
    Q_OBJECT
private slots:
    // Each value label: its fixed name, and the text it shows now as description, after a change
    // made the way the program makes it.
    void named_value_labels_follow_their_text()
    {
        // No bridge anywhere: the Super Admin refresh below must not reach a real phone.
        QTemporaryDir empty;
        const QByteArray saved_path = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(empty.path()));
        const auto restore = qScopeGuard([&] { qputenv("PATH", saved_path); });
        TestApp t;
        t.start();
        QMainWindow* w = t.window.get();
        const auto check = [&](QLabel* label, const QString& name) {
            const QString problem = value_label_problem(label, name);
            QVERIFY2(problem.isEmpty(), qPrintable(name + ": " + problem));
        };
        check(t.app->status_label, "Status");
        check(t.app->setup->mode_status_label, "Device mode");
        check(t.app->security->sa_status_label, "Super Admin status");
        check(t.app->security->current_launcher_label, "Current launcher");

        t.app->log("Installed: com.example.app", LogLevel::Success);
        QVERIFY(TestApp::wait_for([&] { return t.app->status_label->text() == "Installed: com.example.app"; }));
        check(t.app->status_label, "Status");

        // No phone answers: the status refresh finds no device owner.
        t.app->security->update_security_tab_status();
        QCOMPARE(t.app->security->sa_status_label->text(), QString("Not Active"));
        check(t.app->security->sa_status_label, "Super Admin status");

        use_phone(*t.app, "SIM0001").device_mode.set(DeviceMode::Normal);
        t.app->setup->_apply_device_mode_ui();
        QVERIFY(t.app->setup->mode_status_label->text() != "Detecting device mode...");
        check(t.app->setup->mode_status_label, "Device mode");


        // The phone panel draws its texts: what it shows is its description.
        PhoneCanvas* canvas = t.app->setup->phone_canvas;
        t.app->display->set_waiting_text("Phone is offline: unplug it, plug it in again, and accept the prompt");
        QCOMPARE(accessible_name(canvas), QString("Phone"));
        QVERIFY2(accessible_description(canvas).contains("Phone is offline: unplug it"),
                 qPrintable(accessible_description(canvas)));

        QStringList hidden = labels_hiding_their_text(w);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join('\n')));
    }

    // The Coinbox page with its flashing tool: the board's status is announced as "Coinbox
    // status" with the chip as its value, not as the chip's name.
    void coinbox_status_follows_its_text()
    {
        CoinboxBench b;
        QVERIFY(b.start());
        QLabel* status = b.page().esp_status_label;
        QVERIFY(value_label_problem(status, "Coinbox status").isEmpty());
        QVERIFY(value_label_problem(b.page().firmware_status_label, "Firmware status").isEmpty());
        QCOMPARE(accessible_description(b.page().firmware_status_label), QString("Not downloaded"));
        b.page().detect_esp32();
        QVERIFY(b.settle());
        QVERIFY(b.t.wait_for([&] { return b.status() == "ESP32-D0WD-V3"; }));
        QVERIFY2(value_label_problem(status, "Coinbox status").isEmpty(),
                 qPrintable(value_label_problem(status, "Coinbox status")));
        QStringList hidden = labels_hiding_their_text(b.t.window.get());
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join('\n')));
    }

    void wizard_status_follows_its_text()
    {
        TestApp t;
        t.start();
        auto* w = new WizardWindow(t.window.get(), "Install", "Install Brenvo", {"Prepare", "Install"});
        QVERIFY(value_label_problem(w->status_label, "Install status").isEmpty());
        w->set_status("Install failed: adb: failed to install x.apk");
        QVERIFY2(value_label_problem(w->status_label, "Install status").isEmpty(),
                 qPrintable(value_label_problem(w->status_label, "Install status")));
        w->set_row(1, StepState::Failed);
        QCOMPARE(accessible_name(w->rows[1].word), QString("2. Install: Failed"));
        QStringList hidden = labels_hiding_their_text(w);
        QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join('\n')));
        delete w;
    }
};

QTEST_MAIN(TestValueLabels)
#include "test_value_labels.moc"
