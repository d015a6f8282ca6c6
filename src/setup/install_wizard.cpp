// The two install wizards: one flow, two kinds (Super Admin = device owner, Normal = home app).
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "app/widget_kit.h"
#include "setup/setup_page.h"
#include "bridge/launcher_app.h"
#include "bridge/release_names.h"
#include "setup/provisioning_rules.h"
#include "setup/wizard_window.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <chrono>
#include <thread>

namespace {
struct WizardPlan {
    bool super_admin = true;
    QString version;
    QString url;
    QString local_path;
};

const QStringList kSuperAdminSteps = {"Preparing ADB Tools", "Downloading Brenvo App", "Installing App on Device",
                                      "Activating Super Admin", "Open App for Configuration", "Reboot Device"};
const QStringList kNormalSteps = {"Preparing ADB Tools", "Downloading Brenvo App", "Installing App on Device",
                                  "Setting as Default Launcher", "Open App for Configuration", "Reboot Device"};
} // namespace

void SetupPage::start_install()
{
    open_install_wizard(true);
}

void SetupPage::start_install_normal()
{
    open_install_wizard(false);
}

void SetupPage::open_install_wizard(bool super_admin)
{
    if (!m.device_connected) {
        m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("No device connected.\nPlease connect your phone first."));
        return;
    }
    if (_wizard_open)
        return;
    _wizard_open = true;

    auto* w = new WizardWindow(m.root, super_admin ? QStringLiteral("Brenvo Super Admin Setup") : QStringLiteral("Brenvo Normal Mode Setup"),
                               super_admin ? QStringLiteral("Super Admin Setup") : QStringLiteral("Normal Mode Setup"),
                               super_admin ? kSuperAdminSteps : kNormalSteps);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->add_buttons(m.kit->_big_btn(w, QStringLiteral("\u21BB  Reboot Now"), {}), m.kit->_action_btn(w, QStringLiteral("Close"), {}));
    w->on_close = [this] { _wizard_open = false; };
    w->on_reboot = [this, w] { _wizard_reboot(w); };
    w->move(m.root->x() + m.root->width() / 2 - 250, m.root->y() + m.root->height() / 2 - 240);
    // Modal to the main window: Qt takes the grab as the window maps, no delay needed.
    w->setWindowModality(Qt::WindowModal);
    w->show();
    _wizard = w;

    WizardPlan plan;
    plan.super_admin = super_admin;
    plan.version = version_from_menu(super_admin ? selected_sa_version : selected_normal_version);
    const ApkSource src = super_admin
        ? apk_source(plan.version, apk_dir_url(m.settings), m.names.apk_url, m.names.apk_filename, super_admin_apk_filename)
        : apk_source(plan.version, normal_apk_dir_url(m.settings), m.names.normal_apk_url, m.names.normal_apk_filename,
                     normal_apk_filename);
    plan.url = src.url;
    plan.local_path = QDir(m.base_dir).filePath(src.file_name);

    QPointer<WizardWindow> window(w);
    m.run_task([this, window, plan] { run_install_wizard(window, plan.super_admin, plan.version, plan.url, plan.local_path); });
}

void SetupPage::run_install_wizard(QPointer<WizardWindow> window, bool super_admin, const QString& version,
                                       const QString& url, const QString& local_path)
{
    // Every window change is posted; a window closed meanwhile just drops it.
    auto ui = [this, window](std::function<void(WizardWindow*)> f) {
        m.post([window, f = std::move(f)] {
            if (window)
                f(window);
        });
    };
    auto row = [&](int n, const QString& word) { ui([n, word](WizardWindow* w) { w->set_row(n - 1, word); }); };
    auto status = [&](const QString& text) { ui([text](WizardWindow* w) { w->set_status(text); }); };
    auto stop = [&] { ui([](WizardWindow* w) { w->stop_progress(); }); };
    auto fail = [&](int n, const QString& text) {
        row(n, QStringLiteral("Failed"));
        status(text);
        stop();
    };

    ui([](WizardWindow* w) { w->start_progress(); });

    // 1. Bridge tools.
    row(1, QStringLiteral("Working..."));
    status(QStringLiteral("Checking ADB tools..."));
    try {
        if (!m.adb_ready) {
            status(QStringLiteral("Downloading ADB tools..."));
            m.bridge->_download_adb_sync();
        }
    } catch (const std::exception&) {
        m.adb_ready = false;
    }
    if (!m.adb_ready)
        return fail(1, QStringLiteral("Failed to prepare ADB tools"));
    row(1, QStringLiteral("Done"));

    // 2. The APK, downloaded once and kept beside the program as the cached copy.
    const QString kind = super_admin ? QStringLiteral("Brenvo APK") : QStringLiteral("Brenvo Normal APK");
    row(2, QStringLiteral("Working..."));
    if (!QFileInfo::exists(local_path)) {
        status(QStringLiteral("Downloading %1 v%2...").arg(kind, version));
        m.bridge->download_file(url, local_path, super_admin ? QStringLiteral("APK") : QStringLiteral("Normal APK"));
    } else {
        status(QStringLiteral("Using cached %1 v%2").arg(kind, version));
    }
    if (!QFileInfo::exists(local_path))
        return fail(2, QStringLiteral("Failed to download APK"));
    row(2, QStringLiteral("Done"));

    // 3. Install with verification off, one retry past the low-target-SDK block.
    row(3, QStringLiteral("Working..."));
    status(QStringLiteral("Installing app on device..."));
    disable_app_verification();
    QString output;
    QString install_error;
    try {
        output = m.bridge->run_adb(launcher_cmd::install(local_path, false), 120).combined();
        if (install_needs_bypass_retry(output))
            output = m.bridge->run_adb(launcher_cmd::install(local_path, true), 120).combined();
    } catch (const std::exception& e) {
        install_error = error_text(e);
    }
    enable_app_verification();
    if (!install_error.isEmpty())
        return fail(3, QStringLiteral("Install failed: %1").arg(install_error));
    if (!install_succeeded(output))
        return fail(3, QStringLiteral("Install failed: %1").arg(first_chars(output)));
    row(3, QStringLiteral("Done"));

    std::this_thread::sleep_for(std::chrono::milliseconds(m.timings.settle_ms));

    // 4. Device owner (Super Admin) or home app (Normal).
    row(4, QStringLiteral("Working..."));
    if (super_admin) {
        status(QStringLiteral("Setting Super Admin..."));
        QString answer;
        try {
            answer = m.bridge->run_adb(launcher_cmd::set_device_owner()).combined();
        } catch (const std::exception& e) {
            answer = error_text(e);
        }
        if (!device_owner_step_succeeded(answer)) {
            row(4, QStringLiteral("Failed"));
            status(QStringLiteral("Super Admin failed: %1").arg(first_chars(answer)));
            m.log(QStringLiteral("Device owner failed: %1").arg(answer), LogLevel::Error);
            stop();
            return;
        }
        row(4, QStringLiteral("Done"));
    } else {
        status(QStringLiteral("Setting as default launcher..."));
        try {
            m.bridge->run_adb(launcher_cmd::make_home());
            row(4, QStringLiteral("Done"));
        } catch (const std::exception&) {
            row(4, QStringLiteral("Warning"));
            status(QStringLiteral("Could not set launcher automatically. Set it manually on the device."));
        }
    }

    // 5. Open the app so the operator can configure it.
    row(5, QStringLiteral("Working..."));
    status(QStringLiteral("Opening Brenvo app for configuration..."));
    bool opened = false;
    try {
        const ProcessResult r = m.bridge->run_adb(launcher_cmd::open_app());
        opened = launch_succeeded(r.exit_code, r.combined());
    } catch (const std::exception&) {
        opened = false;
    }
    if (opened) {
        row(5, QStringLiteral("Done"));
        status(QStringLiteral("App opened! Configure the app on the device, then reboot."));
    } else {
        row(5, QStringLiteral("Warning"));
        status(QStringLiteral("Could not open app automatically. Open it manually on the device."));
    }

    // 6. Ready to reboot; the Setup page learns the new install state either way.
    row(6, QStringLiteral("Ready"));
    ui([](WizardWindow* w) {
        w->stop_progress();
        w->enable_reboot();
    });
    m.post([this] { m.device->update_setup_install_state(); });
    const QString done = super_admin ? QStringLiteral("Super Admin has been configured!") : QStringLiteral("Normal mode has been configured!");
    ui([this, done](WizardWindow* w) {
        m.dialogs->info(w, QStringLiteral("Setup Complete"),
                      done + QStringLiteral("\n\nThe app has been opened on the device.\nPlease complete the app "
                                            "configuration first,\nthen click 'Reboot Now' to restart the device."));
    });
}

void SetupPage::_wizard_reboot(WizardWindow* wizard)
{
    if (!send_reboot())
        return; // the runner has said why; the window stays open
    _wizard_open = false;
    if (wizard) {
        wizard->on_close = nullptr;
        wizard->close();
    }
}
