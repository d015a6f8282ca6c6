#pragma once
#include "bridge/phone.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class BrenvoManager;
class WizardWindow;
class InstallWizardRun;

// What sets the two install wizards apart: their texts and their fourth step. Everything else
// (the window, steps 1-3, 5 and 6, the handling of failures) is the same run.
struct InstallWizardPlan {
    QString window_title;
    QString heading;
    QStringList steps;
    // Named in the step-2 status lines ("Downloading Brenvo APK v4.2.0...").
    QString apk_name;
    // Passed to the download.
    QString download_desc;
    // First line of the "Setup Complete" box.
    QString done_text;
    // Step 4; false ends the run.
    bool (InstallWizardRun::*activate)();
};

const InstallWizardPlan& super_admin_wizard_plan();
const InstallWizardPlan& normal_wizard_plan();

// One run of an install wizard on its worker task. Every change to the window is posted to the
// UI thread and dropped when the window was closed meanwhile; the steps go on regardless.
class InstallWizardRun {
public:
    InstallWizardRun(BrenvoManager& m, QPointer<WizardWindow> window, const InstallWizardPlan& plan, Phone phone,
                     const QString& version, const QString& url, const QString& local_path);

    // Walks the steps in order; the first that fails ends the run with the bar stopped.
    void run();

    // The steps, each reporting on its own row.
    bool prepare_tools();
    bool fetch_apk();
    bool install_apk();
    bool make_device_owner();
    bool make_home_app();
    bool open_app();
    void finish();

private:
    bool confirm_existing_owner(const QString& answer);
    bool device_owner_refused(const QString& answer);
    void ui(std::function<void(WizardWindow*)> f) const;
    void row(int n, const QString& word) const;
    void status(const QString& text) const;
    void stop() const;
    // Row `n` "Failed" with `text` in the status line, bar stopped; returns false for the walk.
    bool fail(int n, const QString& text) const;

    BrenvoManager& m;
    QPointer<WizardWindow> window;
    const InstallWizardPlan& plan;
    // The phone the wizard was opened for; every command goes to it.
    Phone phone;
    QString version;
    QString url;
    QString local_path;
};
