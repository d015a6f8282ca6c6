#pragma once
#include "setup/step_state.h"
#include "app/log_level.h"
#include "bridge/phone.h"
#include "bridge/process_runner.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class PageContext;
class InstallWizardRun;
struct InstallWizardPlan;

// Where a run reports: the install wizard's window, or one phone's row of the rack window.
// Called on the run's worker task; implementations post their widget work.
class RunReport {
public:
    virtual ~RunReport() = default;
    // Step `n` (from 1) is in `state` (Working, Done, Warning, Ready).
    virtual void row(int n, StepState state) = 0;
    virtual void status(const QString& text) = 0;
    virtual void start() {}
    // The run ended at step `n`, `text` saying why.
    virtual void failed(int n, const QString& text) = 0;
    // The operator stopped the run: step `n` (named `step`) was not done and nothing more is sent.
    virtual void stopped(int n, const QString& step) = 0;
    // Step 6 reached: the phone is ready to reboot.
    virtual void finished(const InstallWizardPlan& plan) = 0;
    // The run's own log lines (not the runner's command lines).
    virtual void log(const QString& text, LogLevel level) = 0;
    // Whether the phone's install takes turns with other phones' (a rack): the APK is then pushed
    // while the run holds an install slot and installed from the phone's storage after.
    virtual bool installs_take_turns() const { return false; }
    // Blocks until the phone may send its APK over the bus; the slot is given back when the
    // value is dropped.
    virtual std::shared_ptr<void> install_slot() { return nullptr; }
};

// What sets the two install wizards apart: their texts and their fourth step. Everything else
// (the window, steps 1-3, 5 and 6, the handling of failures) is the same run.
struct InstallWizardPlan {
    QString window_title;
    QString heading;
    QStringList steps;
    // Named in the step-2 status lines ("Downloading Brenvo APK v4.2.0...").
    QString apk_name;
    // First line of the "Setup Complete" box.
    QString done_text;
    // Step 4; false ends the run.
    bool (InstallWizardRun::*activate)();
};

const InstallWizardPlan& super_admin_wizard_plan();
const InstallWizardPlan& normal_wizard_plan();

// One run of an install wizard on its worker task. Every change to the window goes through the
// report (posted to the UI thread, dropped when the window was closed meanwhile); the steps go
// on regardless.
class InstallWizardRun {
public:
    InstallWizardRun(PageContext& m, std::shared_ptr<RunReport> report, const InstallWizardPlan& plan, Phone phone,
                     const QString& version, const QString& url, const QString& local_path);

    // Walks the steps in order; the first that fails ends the run with the bar stopped.
    void run();
    // The steps that belong to the computer (1 and 2); true when both are done.
    bool run_computer_steps();
    // The steps on the phone (3 to 6), after the computer's steps ran once for several phones.
    void run_phone_steps();
    // Once `flag` is set the run sends no further command: the one under way ends, install
    // verification is switched back on if it was off, and the run reports where it stopped.
    void stop_on(std::shared_ptr<const std::atomic<bool>> flag) { stop = std::move(flag); }

    // The steps, each reporting on its own row.
    bool prepare_tools();
    bool fetch_apk();
    bool install_apk();
    bool make_device_owner();
    bool make_home_app();
    bool open_app();
    void finish();

private:
    // The install as the phone answered it: streamed from the computer, or (turns taken) pushed
    // under a slot and installed from the phone's storage. `may_send` is asked before each
    // command; an answer left empty means it said no.
    ProcessResult send_install(const std::function<bool()>& may_send);
    ProcessResult install_through_push(const std::function<bool()>& may_send);
    void remove_pushed_apk();
    bool device_owner_refused(const ProcessResult& answer);
    // Steps `first` to 5 and then step 6; false when one of them ended the run.
    void walk(int first);
    // Step `n` (1..5) of the rows, in their order.
    bool run_step(int n);
    // True (and reported) when a stop was asked for before step `n` sends its next command.
    bool halted(int n) const;
    void row(int n, StepState state) const;
    void status(const QString& text) const;
    // Row `n` "Failed" with `text` in the status line, bar stopped; returns false for the walk.
    bool fail(int n, const QString& text) const;

    PageContext& m;
    std::shared_ptr<RunReport> report;
    const InstallWizardPlan& plan;
    // The phone the wizard was opened for; every command goes to it.
    Phone phone;
    QString version;
    QString url;
    QString local_path;
    std::shared_ptr<const std::atomic<bool>> stop;
};
