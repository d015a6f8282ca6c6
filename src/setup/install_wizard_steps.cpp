// The steps of an install wizard's run, in the order the rows show them.
#include "ui/page_context.h"
#include "operations/app_launch.h"
#include "operations/app_verification.h"
#include "operations/device_owner.h"
#include "operations/home_app.h"
#include "bridge/refusal_advice.h"
#include "bridge/answer_lines.h"
#include "bridge/bridge.h"
#include "bridge/launcher_app.h"
#include "device/device_tracker.h"
#include "setup/install_wizard_run.h"
#include "bridge/package_answers.h"
#include "setup/provisioning_rules.h"
#include "setup/setup_page.h"

#include <QFileInfo>
#include <chrono>
#include <thread>

InstallWizardRun::InstallWizardRun(PageContext& m, std::shared_ptr<RunReport> report, const InstallWizardPlan& plan,
                                   Phone phone, const QString& version, const QString& url, const QString& local_path)
    : m(m), report(std::move(report)), plan(plan), phone(std::move(phone)), version(version), url(url),
      local_path(local_path)
{
}

void InstallWizardRun::run()
{
    report->start();
    if (run_computer_steps())
        walk(3);
}

bool InstallWizardRun::run_computer_steps()
{
    return !halted(1) && prepare_tools() && !halted(2) && fetch_apk();
}

void InstallWizardRun::run_phone_steps()
{
    report->start();
    walk(3);
}

bool InstallWizardRun::run_step(int n)
{
    switch (n) {
    case 1:
        return prepare_tools();
    case 2:
        return fetch_apk();
    case 3:
        return install_apk();
    case 4:
        return (this->*plan.activate)();
    default:
        return open_app();
    }
}

void InstallWizardRun::walk(int first)
{
    for (int n = first; n <= 5; ++n) {
        if (halted(n) || !run_step(n))
            return;
        // A step that only warns on a failed command must not let the walk go on without its phone.
        if (phone.stopped()) {
            fail(n, QStringLiteral("Stopped: phone %1 was disconnected").arg(phone.serial()));
            return;
        }
    }
    finish();
}

void InstallWizardRun::row(int n, StepState state) const
{
    report->row(n, state);
}

void InstallWizardRun::status(const QString& text) const
{
    report->status(text);
}

bool InstallWizardRun::halted(int n) const
{
    if (!stop || !stop->load())
        return false;
    report->stopped(n, plan.steps.value(n - 1));
    return true;
}

bool InstallWizardRun::fail(int n, const QString& text) const
{
    report->failed(n, text);
    return false;
}

bool InstallWizardRun::prepare_tools()
{
    row(1, StepState::Working);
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
    row(1, StepState::Done);
    return true;
}

// The APK is downloaded once and kept beside the program as the cached copy.
bool InstallWizardRun::fetch_apk()
{
    row(2, StepState::Working);
    if (!QFileInfo::exists(local_path)) {
        status(QStringLiteral("Downloading %1 v%2...").arg(plan.apk_name, version));
        m.bridge->download_file(url, local_path);
    } else {
        status(QStringLiteral("Using cached %1 v%2").arg(plan.apk_name, version));
    }
    if (!QFileInfo::exists(local_path))
        return fail(2, QStringLiteral("Failed to download APK"));
    row(2, StepState::Done);
    return true;
}

// Installs with verification off, with one retry past the low-target-SDK block, then lets the
// phone settle before step 4.
bool InstallWizardRun::install_apk()
{
    row(3, StepState::Working);
    status(QStringLiteral("Installing app on device..."));
    disable_app_verification(*m.bridge, phone);
    ProcessResult answer;
    QString install_error;
    bool held_back = false; // an install (or its retry) not sent since a stop was asked for
    const auto may_send = [&] {
        held_back = stop && stop->load();
        return !held_back;
    };
    try {
        answer = send_install(may_send);
    } catch (const std::exception& e) {
        install_error = error_text(e);
    }
    enable_app_verification(*m.bridge, phone, [this](const QString& text) { report->log(text, LogLevel::Warning); });
    // The stop is obeyed once verification is back on.
    if (held_back && halted(3))
        return false;
    if (!install_error.isEmpty())
        return fail(3, QStringLiteral("Install failed: %1").arg(install_error));
    if (!install_accepted(answer))
        return fail(3, QStringLiteral("Install failed: %1").arg(refused_text(answer)));
    row(3, StepState::Done);
    std::this_thread::sleep_for(std::chrono::milliseconds(m.timings.settle_ms));
    return true;
}

ProcessResult InstallWizardRun::send_install(const std::function<bool()>& may_send)
{
    if (report->installs_take_turns())
        return install_through_push(may_send);
    ProcessResult answer;
    if (may_send())
        answer = m.bridge->run_adb(phone, launcher_cmd::install(local_path, false), 120);
    if (install_needs_bypass_retry(answer) && may_send())
        answer = m.bridge->run_adb(phone, launcher_cmd::install(local_path, true), 120);
    return answer;
}

// Phones that install at once share one USB bus, so a rack takes turns for the APK's transfer.
// A streamed install would hold the turn through the phone's own work on the APK as well (seconds
// for a large app: dex compiling), keeping the bus idle meanwhile; pushed first, the turn ends
// with the transfer and the phones install side by side.
ProcessResult InstallWizardRun::install_through_push(const std::function<bool()>& may_send)
{
    {
        const std::shared_ptr<void> slot = report->install_slot();
        if (!may_send())
            return {};
        const ProcessResult pushed = m.bridge->run_adb(phone, launcher_cmd::push_apk(local_path), 120);
        if (!transfer_done(pushed)) {
            remove_pushed_apk(); // what a cut transfer left
            return pushed;
        }
    }
    ProcessResult answer;
    try {
        if (may_send())
            answer = m.bridge->run_adb(phone, launcher_cmd::install_pushed(local_path, false), 120);
        if (install_needs_bypass_retry(answer) && may_send())
            answer = m.bridge->run_adb(phone, launcher_cmd::install_pushed(local_path, true), 120);
    } catch (...) {
        remove_pushed_apk();
        throw;
    }
    remove_pushed_apk();
    return answer;
}

// The pushed copy is of no use once installed (or refused); a phone that is gone keeps it until
// the next push replaces it.
void InstallWizardRun::remove_pushed_apk()
{
    if (phone.stopped())
        return;
    try {
        const ProcessResult removed = m.bridge->run_adb(phone, launcher_cmd::remove_pushed(local_path));
        if (!quietly_accepted(removed))
            report->log(QStringLiteral("Could not remove %1: %2").arg(launcher_cmd::pushed_apk_path(local_path), refused_text(removed)),
                        LogLevel::Warning);
    } catch (const std::exception&) {
        // The phone left: the step's own command already says so.
    }
}

bool InstallWizardRun::make_device_owner()
{
    row(4, StepState::Working);
    status(QStringLiteral("Setting Super Admin..."));
    OwnerSettingAnswer result;
    try {
        // A stop asked for after the "already" answer is obeyed before the owner is read.
        result = set_launcher_owner(*m.bridge, *m.device, phone, [this] { return !halted(4); });
    } catch (const std::exception& e) {
        return device_owner_refused({-1, QString(), error_text(e)});
    }
    switch (result.outcome) {
    case OwnerSetting::Set:
    case OwnerSetting::AlreadyLauncher:
        row(4, StepState::Done);
        return true;
    case OwnerSetting::NotLooked:
        return false; // reported as stopped
    case OwnerSetting::OtherApp: {
        const QString text = QStringLiteral("Another app is device owner: %1").arg(result.owner_package);
        report->log(text, LogLevel::Error);
        return fail(4, text);
    }
    case OwnerSetting::Unconfirmed:
    case OwnerSetting::AccountsPresent:
    case OwnerSetting::SeveralUsers:
    case OwnerSetting::Failed:
        break;
    }
    return device_owner_refused(result.answer);
}

bool InstallWizardRun::device_owner_refused(const ProcessResult& answer)
{
    if (phone.stopped())
        return fail(4, QStringLiteral("Stopped: phone %1 was disconnected").arg(phone.serial()));
    const QString output = answer.combined();
    const QString whole = output.trimmed().isEmpty() ? refused_text(answer) : explained_refusal(output, output);
    report->log(QStringLiteral("Device owner failed: %1").arg(whole), LogLevel::Error);
    return fail(4, QStringLiteral("Super Admin failed: %1").arg(refused_text(answer)));
}

// Normal mode is the launcher as home app: a phone that refused it is not configured, and the
// run ends here with the phone's line ("Error: Failed to set default home.",
// tests/fixtures/android/cmd-package-set-home-activity.fail.txt).
bool InstallWizardRun::make_home_app()
{
    row(4, StepState::Working);
    status(QStringLiteral("Setting as default launcher..."));
    const HomeSettingAnswer answer = make_launcher_home(*m.bridge, phone);
    switch (answer.outcome) {
    case HomeSetting::Set:
        row(4, StepState::Done);
        return true;
    case HomeSetting::NotRun:
        if (phone.stopped())
            return fail(4, QStringLiteral("Stopped: phone %1 was disconnected").arg(phone.serial()));
        return fail(4, QStringLiteral("Home app not set: %1").arg(answer.line));
    case HomeSetting::Refused:
        break;
    }
    const QString text = QStringLiteral("Home app not set: %1").arg(answer.line);
    report->log(text, LogLevel::Error);
    return fail(4, text);
}

bool InstallWizardRun::open_app()
{
    row(5, StepState::Working);
    status(QStringLiteral("Opening Brenvo app for configuration..."));
    if (open_launcher_app(*m.bridge, phone)) {
        row(5, StepState::Done);
        status(QStringLiteral("App opened! Configure the app on the device, then reboot."));
    } else {
        row(5, StepState::Warning);
        status(QStringLiteral("Could not open app automatically. Open it manually on the device."));
    }
    return true; // an app that did not open is a warning, not the end of the run
}

// Ready to reboot; the Setup page learns the new install state even when the window is gone.
void InstallWizardRun::finish()
{
    row(6, StepState::Ready);
    m.device->refresh_after_launcher_change(phone);
    report->finished(plan);
}
