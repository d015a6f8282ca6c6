// The two install wizards: one run, two plans (Super Admin = device owner, Normal = home app).
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include "ui/widget_kit.h"
#include "bridge/release_names.h"
#include "setup/install_wizard_run.h"
#include "setup/provisioning_rules.h"
#include "setup/setup_page.h"
#include "setup/wizard_window.h"

#include <QDir>
#include <QMainWindow>
#include <QPushButton>

namespace {
// The wizard's window as the run's report: every change posted, dropped once the window closed.
class WizardReport : public RunReport {
public:
    WizardReport(PageContext& m, QPointer<WizardWindow> window) : m(m), window(std::move(window)) {}
    void row(int n, StepState state) override
    {
        ui([n, state](WizardWindow* w) { w->set_row(n - 1, state); });
    }
    void status(const QString& text) override
    {
        ui([text](WizardWindow* w) { w->set_status(text); });
    }
    void start() override
    {
        ui([](WizardWindow* w) { w->start_progress(); });
    }
    void failed(int n, const QString& text) override
    {
        row(n, StepState::Failed);
        status(text);
        ui([](WizardWindow* w) { w->stop_progress(); });
    }
    void stopped(int n, const QString& step) override
    {
        ui([n, text = QStringLiteral("Stopped at %1").arg(step)](WizardWindow* w) { w->set_row(n - 1, StepState::Stopped, text); });
        status(QStringLiteral("Stopped"));
        ui([](WizardWindow* w) { w->stop_progress(); });
    }
    void finished(const InstallWizardPlan& plan) override
    {
        ui([](WizardWindow* w) {
            w->stop_progress();
            w->enable_reboot();
        });
        PageContext* app = &m;
        const QString done = plan.done_text;
        ui([app, done](WizardWindow* w) {
            app->dialogs->info(w, QStringLiteral("Setup Complete"),
                               done + QStringLiteral("\n\nThe app has been opened on the device.\nPlease complete the app "
                                                     "configuration first,\nthen click 'Reboot Now' to restart the device."));
        });
    }
    void log(const QString& text, LogLevel level) override
    {
        m.log(text, level);
    }

private:
    void ui(std::function<void(WizardWindow*)> f) const
    {
        m.post([window = window, f = std::move(f)] {
            if (window)
                f(window);
        });
    }
    PageContext& m;
    QPointer<WizardWindow> window;
};

QStringList steps_with(const QString& fourth)
{
    return {QStringLiteral("Preparing ADB Tools"), QStringLiteral("Downloading Brenvo App"),
            QStringLiteral("Installing App on Device"), fourth,
            QStringLiteral("Open App for Configuration"), QStringLiteral("Reboot Device")};
}
} // namespace

const InstallWizardPlan& super_admin_wizard_plan()
{
    static const InstallWizardPlan plan{QStringLiteral("Brenvo Super Admin Setup"), QStringLiteral("Super Admin Setup"),
                                        steps_with(QStringLiteral("Activating Super Admin")),
                                        QStringLiteral("Brenvo APK"),
                                        QStringLiteral("Super Admin has been configured!"),
                                        &InstallWizardRun::make_device_owner};
    return plan;
}

const InstallWizardPlan& normal_wizard_plan()
{
    static const InstallWizardPlan plan{QStringLiteral("Brenvo Normal Mode Setup"), QStringLiteral("Normal Mode Setup"),
                                        steps_with(QStringLiteral("Setting as Default Launcher")),
                                        QStringLiteral("Brenvo Normal APK"),
                                        QStringLiteral("Normal mode has been configured!"),
                                        &InstallWizardRun::make_home_app};
    return plan;
}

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
    PhoneStart how = PhoneStart::changing();
    how.no_phone_text = QStringLiteral("No device connected.\nPlease connect your phone first.");
    m.start->prepared_with_phone([this, super_admin](const Phone& phone) { return wizard_run_for(phone, super_admin); }, how);
}

// Opens the wizard's window for `phone` with the phone claimed; the run is the task, empty when
// the wizard does not open.
PhoneTask SetupPage::wizard_run_for(const Phone& phone, bool super_admin)
{
    std::shared_ptr<void> claim = m.sessions->claim(phone.serial());
    if (!claim) {
        m.start->refused_while_provisioning(phone);
        return {};
    }
    // Nothing queues the wizard behind a rack: the operator starts it again once the rack is done.
    if (_rack_running > 0) {
        m.log(QStringLiteral("Several phones are being provisioned: the wizard cannot start until the rack is done"),
              LogLevel::Warning);
        return {};
    }
    if (_wizard_open)
        return {};
    _wizard_open = true;
    const InstallWizardPlan& plan = super_admin ? super_admin_wizard_plan() : normal_wizard_plan();
    WizardWindow* w = open_wizard_window(plan, phone);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    w->may_close = [this, w, stop, working = std::weak_ptr<void>(claim), serial = phone.serial()] {
        return may_close_wizard(w, serial, !working.expired(), *stop);
    };

    const QString version = version_from_menu(super_admin ? selected_sa_version : selected_normal_version);
    const ApkSource src = launcher_apk_source(super_admin, version);
    InstallWizardRun run(m, std::make_shared<WizardReport>(m, QPointer<WizardWindow>(w)), plan, phone, version, src.url,
                         QDir(m.base_dir).filePath(src.file_name));
    run.stop_on(stop);
    ++_wizard_running;
    // Shared, so that the run frees the phone when it ends, whatever copies of the task are left.
    auto held = std::make_shared<std::shared_ptr<void>>(std::move(claim));
    return [this, run, held](const Phone&) mutable {
        run.run();
        held->reset(); // no further command: the phone is free for another run
        m.post([this] { --_wizard_running; });
    };
}

// Closing while the run still works on the phone asks first; "Stop it" keeps the window to show
// where the run stopped, "Keep it running" closes it and the run goes on.
bool SetupPage::may_close_wizard(WizardWindow* w, const QString& serial, bool working, std::atomic<bool>& stop)
{
    if (!working || stop.load())
        return true;
    const QString answer = m.dialogs->ask_buttons(w, QStringLiteral("Confirm"), QStringLiteral("Stop the setup of %1?").arg(serial),
                                                  {QStringLiteral("Stop it"), QStringLiteral("Keep it running")});
    if (answer == QLatin1String("Stop it"))
        stop = true;
    return answer == QLatin1String("Keep it running");
}

ApkSource SetupPage::launcher_apk_source(bool super_admin, const QString& version) const
{
    return super_admin
        ? apk_source(version, apk_dir_url(m.settings), m.names.apk_url, m.names.apk_filename, super_admin_apk_filename)
        : apk_source(version, normal_apk_dir_url(m.settings), m.names.normal_apk_url, m.names.normal_apk_filename,
                     normal_apk_filename);
}

WizardWindow* SetupPage::open_wizard_window(const InstallWizardPlan& plan, const Phone& phone)
{
    auto* w = new WizardWindow(m.root, plan.window_title, plan.heading, plan.steps);
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->add_buttons(m.kit->_big_btn(w, QStringLiteral("\u21BB  Reboot Now"), {}), m.kit->_action_btn(w, QStringLiteral("Close"), {}));
    w->on_close = [this] { _wizard_open = false; };
    w->on_reboot = [this, w, phone] { _wizard_reboot(w, phone); };
    w->move(m.root->x() + m.root->width() / 2 - 250, m.root->y() + m.root->height() / 2 - 240);
    // Modal to the main window: Qt takes the grab as the window maps, no delay needed.
    w->setWindowModality(Qt::WindowModal);
    w->show();
    _wizard = w;
    return w;
}

void SetupPage::_wizard_reboot(WizardWindow* wizard, const Phone& phone)
{
    const QString failure = send_reboot(phone);
    if (!failure.isEmpty()) {
        // The log has the line; the window stays open with the reason, for another try.
        if (wizard)
            wizard->set_status(QStringLiteral("Reboot failed: %1").arg(failure));
        return;
    }
    _wizard_open = false;
    if (wizard) {
        wizard->on_close = nullptr;
        wizard->may_close = nullptr;
        wizard->close();
    }
}
