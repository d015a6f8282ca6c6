// Single actions on the launcher app and the phone, outside the install wizards.
#include "ui/page_context.h"
#include "bridge/refusal_advice.h"
#include "ui/launcher_check.h"
#include "ui/operation_start.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "operations/device_owner.h"
#include "operations/grant_rules.h"
#include "operations/reboot.h"
#include "setup/launcher_answers.h"
#include "device/device_tracker.h"
#include "setup/setup_page.h"
#include "bridge/answer_lines.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"
#include "bridge/phone_answers.h"
#include "setup/provisioning_rules.h"

#include <QMainWindow>
#include <QPushButton>

#include <chrono>
#include <thread>

namespace {
// Two actions open this screen, set_as_home_launcher and restore_default_launcher, and both judge
// the answer with screen_opened. Each word is its own element because the command travels as an
// argument list, not as one line to be split.
const QString kHomeSettings[] = {"shell", "am", "start", "-a", "android.settings.HOME_SETTINGS"};
QStringList home_settings()
{
    // Copies the array from end to end, so a word added above is picked up here without a count to
    // keep in step.
    return {std::begin(kHomeSettings), std::end(kHomeSettings)};
}

} // namespace

// The empty braces stand where other actions pass their Confirm, so closing the app asks no
// question first. Nothing on the phone is removed by a force stop; the app can be opened again.
void SetupPage::close_brenvo_app()
{
    m.start->on_phone(
        [this](const Phone& phone) {
            m.log(QStringLiteral("Closing Brenvo app..."));
            // In order: the command, the check its answer must pass, the line logged on success
            // and the start of the line logged on failure.
            run_judged(*m.bridge, phone, {launcher_cmd::force_stop(), app_closed, QStringLiteral("Brenvo app closed"),
                                  QStringLiteral("Failed to close app: ")});
        },
        {}, PhoneStart::changing());
}

// This only opens the phone's own settings screen. The operator makes the choice there, so the
// success line means that the screen opened, not that the home app has changed.
void SetupPage::set_as_home_launcher()
{
    // Refused before the launcher is looked for: the look takes a command on the phone.
    if (m.start->refused_while_provisioning())
        return;
    QList<QWidget*> hold{configure_grid, adv_grid};
    // The tab may be absent, and then the list stays at the two grids. findChildren searches the
    // whole tree below the frame, so buttons inside nested groups are found as well.
    if (QWidget* permissions = m.tab_frame(QStringLiteral("Permissions")))
        for (QPushButton* b : permissions->findChildren<QPushButton*>())
            hold << b;
    on_launcher_phone(*m.start, *m.bridge, hold, [this](const Phone& phone) {
        m.log(QStringLiteral("Opening default home app settings..."));
        JudgedCommand c{home_settings(), screen_opened,
                        QStringLiteral("Home app settings opened on device \u2014 select Brenvo as default"),
                        QStringLiteral("Failed to open settings: ")};
        // Set separately because the braces above fill only the first four fields. The refusal
        // text keeps its own wording, "Failed to open settings: ".
        c.not_run_prefix = QStringLiteral("Failed: ");
        run_judged(*m.bridge, phone, c);
    });
}

// The questions belong to the preparation, which gives back the task to run. Nothing is sent to
// the phone by the preparation itself: a No to either question returns an empty task, and a No to
// the first means the second is never asked.
void SetupPage::factory_reset_device()
{
    m.start->prepared_on_phone(
        [this]() -> PhoneTask {
            if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("\u26A0 Factory Reset"),
                                       QStringLiteral("This will ERASE ALL DATA on the device!\n\nThe device will be wiped and "
                                                      "restarted.\nThis action cannot be undone.\n\nAre you sure?")))
                return {};
            if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Final Confirmation"),
                                       QStringLiteral("LAST CHANCE: All apps, data, and settings will be permanently deleted.\n\n"
                                                      "Proceed with factory reset?")))
                return {};
            // Reached only after two Yes answers. The phone is not captured but comes in as the
            // argument when the task runs.
            return [this](const Phone& phone) { send_factory_reset(phone); };
        },
        PhoneStart::changing());
}

// Sends the wipe broadcast and judges the answer. Only a refusal leads on to the guided reset;
// every other outcome ends with what run_judged made of it.
void SetupPage::send_factory_reset(const Phone& phone)
{
    m.log(QStringLiteral("Sending factory reset command..."));
    JudgedCommand c{{"shell", "am", "broadcast", "-a", "android.intent.action.MASTER_CLEAR"}, master_clear_sent,
                    QStringLiteral("Factory reset initiated. Device will restart."),
                    QStringLiteral("Factory reset could not be started from the computer: ")};
    c.not_run_prefix = QStringLiteral("Factory reset failed: ");
    // Swaps in a reading of the refusal made for this broadcast, so the reason is put after the
    // "could not be started" text in terms that fit it.
    c.reason = master_clear_refusal;
    const JudgedAnswer a = run_judged(*m.bridge, phone, c);
    if (a.outcome != JudgedOutcome::Refused)
        return;
    // The shell may not send this broadcast on a real phone; the guided reset works there.
    m.post([this] {
        // Asked in posted work because this function runs as part of the phone's task. The closure
        // holds only the page: `phone` is a reference that may no longer be valid by the time the
        // question appears.
        if (m.dialogs->ask_yes_no(m.root, QStringLiteral("Factory Reset"),
                                  QStringLiteral("Factory reset could not be started from the computer.\n\n"
                                                 "Use the guided reset instead (the phone's reset screen or recovery)?")))
            guided_factory_reset();
    });
}

void SetupPage::reboot_device()
{
    // Offered only with a phone shown. The one command answers at once (the phone goes down
    // after answering), and its line is in the log when the action returns.
    PhoneStart how = PhoneStart::changing(NoPhone::Quiet);
    how.on_ui_thread = true;
    // The text send_reboot returns is dropped here, since it has already logged how the command
    // went.
    m.start->on_phone([this](const Phone& phone) { send_reboot(phone); },
                      {QStringLiteral("Confirm"), QStringLiteral("Reboot device?")}, how);
}

// Returns an empty text when the command was sent and the answer's line when it was not, so a
// caller can tell the two apart without reading the log. The prefix goes before either log line:
// with "A: " the success line reads "A: Reboot command sent".
QString SetupPage::send_reboot(const Phone& phone, const QString& prefix)
{
    const RebootAnswer answer = reboot_phone(*m.bridge, phone);
    if (answer.sent()) {
        m.log(prefix + QStringLiteral("Reboot command sent"));
        return {};
    }
    // A phone that left has its line from the runner already.
    if (!answer.phone_gone)
        m.log(prefix + QStringLiteral("Reboot failed: %1").arg(answer.line), LogLevel::Error);
    return answer.line;
}

void SetupPage::set_device_owner()
{
    m.start->on_phone([this](const Phone& phone) { make_device_owner(phone); },
                      {QStringLiteral("Confirm"), QStringLiteral("Set Brenvo as Super Admin?\nRequires no accounts on device.")},
                      PhoneStart::changing());
}

// Runs the same set_launcher_owner as the wizard's fourth step, but without the callback that lets
// a stop end it early. Each outcome is logged here, and only Set also brings up a dialog.
void SetupPage::make_device_owner(const Phone& phone)
{
    m.log(QStringLiteral("Setting Super Admin..."));
    try {
        const OwnerSettingAnswer result = set_launcher_owner(*m.bridge, *m.device, phone);
        const QString combined = result.answer.combined();
        // An answer of nothing but white space would leave the log line without a reason. With
        // "\n", for example, the trimmed text is empty and refusal_reason supplies the words;
        // otherwise the output is kept as it came.
        const QString out = combined.trimmed().isEmpty() ? refusal_reason(result.answer) : combined;
        // There is no default label, so a compiler that checks switches can point out an outcome
        // added later and not handled here.
        switch (result.outcome) {
        case OwnerSetting::Set:
            m.log(QStringLiteral("Super Admin set! Please reboot the device."), LogLevel::Success);
            m.post([this] {
                m.dialogs->info(m.root, QStringLiteral("Success"),
                                QStringLiteral("Super Admin configured!\n\nPlease reboot the device for changes to take full effect."));
            });
            break;
        case OwnerSetting::AccountsPresent:
            m.log(QStringLiteral("Failed: Remove all accounts first"), LogLevel::Error);
            break;
        case OwnerSetting::AlreadyLauncher:
            m.log(QStringLiteral("Super Admin already set!"), LogLevel::Success);
            break;
        case OwnerSetting::OtherApp:
            m.log(QStringLiteral("Another app is device owner: %1").arg(result.owner_package), LogLevel::Error);
            break;
        // These outcomes have no text of their own and share one line built from `out`, so what
        // the phone answered is what the operator reads.
        case OwnerSetting::Unconfirmed:
        case OwnerSetting::NotLooked:
        case OwnerSetting::SeveralUsers:
        case OwnerSetting::Failed:
            m.log(QStringLiteral("Failed: %1").arg(explained_refusal(out, out)), LogLevel::Error);
            break;
        }
        // Runs after every outcome in the switch, refusals included, so what is shown about the
        // phone is read again even when nothing was changed. An exception skips it.
        m.device->refresh_after_launcher_change(phone);
    } catch (const std::exception& e) {
        log_failure(m.services->log, QStringLiteral("Failed: "), e);
    }
}

// Works in two parts: first bring back the stock launcher packages that the phone accepts, then
// open the home app settings so the operator can pick one. The second part is reached only if at
// least one package was restored.
void SetupPage::restore_default_launcher()
{
    const Confirm confirm{QStringLiteral("Confirm"),
                          QStringLiteral("Restore the default launcher?\n\nThis will re-enable the stock launcher\n"
                                         "and set it as the default home app.")};
    m.start->on_phone(
        [this](const Phone& phone) {
            try {
                m.log(QStringLiteral("Restoring default launcher..."));
                int count = 0;
                for (const QString& pkg : DEFAULT_LAUNCHERS) {
                    try {
                        // The order matters: install-existing brings back a package removed for
                        // the user whose APK is still on the system, and enable is tried only when
                        // that was not confirmed. A package therefore counts once at most. If one
                        // of three is reinstalled, one enabled and one neither, count is 2 and the
                        // log says "Restored 2 launcher(s)".
                        if (package_reinstalled(m.bridge->run_adb(phone, {"shell", "pm", "install-existing", pkg}), pkg)) {
                            m.log(QStringLiteral("Reinstalled: %1").arg(pkg), LogLevel::Success);
                            ++count;
                        } else if (package_enabled(m.bridge->run_adb(phone, {"shell", "pm", "enable", pkg}), pkg)) {
                            m.log(QStringLiteral("Enabled: %1").arg(pkg), LogLevel::Success);
                            ++count;
                        }
                    } catch (const std::exception&) {
                        // One package failing does not stop the others.
                    }
                }
                // Must come before the count is looked at. The inner catch swallows the exceptions
                // of a phone that left, so count could be 0 and the log would wrongly say that no
                // launcher was found.
                if (phone.stopped())
                    return;
                if (count == 0) {
                    m.log(QStringLiteral("No default launcher found to restore"), LogLevel::Warning);
                    return;
                }
                m.log(QStringLiteral("Restored %1 launcher(s)").arg(count), LogLevel::Success);
                m.log(QStringLiteral("Opening default home app settings..."));
                JudgedCommand c{home_settings(), screen_opened, QStringLiteral("Select your preferred launcher on device"),
                                QStringLiteral("Home app settings did not open: ")};
                c.not_run_prefix = QStringLiteral("Restore launcher failed: ");
                run_judged(*m.bridge, phone, c);
            } catch (const std::exception& e) {
                log_failure(m.services->log, QStringLiteral("Restore launcher failed: "), e);
            }
        },
        confirm, PhoneStart::changing());
}

// The owner role has to go first, because Android refuses to uninstall an app that is the active
// device owner. The uninstall is then judged by its own answer.
void SetupPage::uninstall_brenvo()
{
    const Confirm confirm{QStringLiteral("Confirm"),
                          QStringLiteral("Uninstall Brenvo from device?\n\nThis will remove the app and all its data.\nContinue?")};
    m.start->on_phone(
        [this](const Phone& phone) {
            try {
                if (m.device->check_device_owner(phone)) {
                    m.log(QStringLiteral("Removing Super Admin before uninstall..."));
                    // Only StillOwner ends the action. After an unconfirmed removal the uninstall
                    // is still sent, and the phone's answer to it decides.
                    if (remove_launcher_owner(*m.bridge, *m.device, phone, m.timings.settle_ms).outcome == OwnerRemoval::StillOwner) {
                        m.log(QStringLiteral("Cannot remove Super Admin remotely. Remove it from the app first."), LogLevel::Error);
                        m.post([this] {
                            m.dialogs->error(m.root, QStringLiteral("Error"),
                                           QStringLiteral("Cannot uninstall while Super Admin is active.\n\nRemove Super Admin "
                                                          "from the app first,\nor use Factory Reset."));
                        });
                        return;
                    }
                }
                m.log(QStringLiteral("Uninstalling Brenvo..."));
                const ProcessResult r = m.bridge->run_adb(phone, launcher_cmd::uninstall());
                // Worked out before the answer is judged, but used only on failure, in both the
                // log line and the dialog. An empty answer falls back to refusal_reason.
                const QString out = r.combined().trimmed().isEmpty() ? refusal_reason(r)
                                                                     : explained_refusal(r.combined(), r.combined().trimmed());
                if (uninstalled_answer(r)) {
                    m.log(QStringLiteral("Brenvo uninstalled!"), LogLevel::Success);
                    // There may be no session for the phone, hence the test. The flag is cleared
                    // before the page update is posted, so the update cannot run ahead of it.
                    if (const PhoneSessions::Session session = m.device->session_of(phone))
                        session->brenvo_installed = false;
                    m.post([this] { _apply_setup_install_state(); });
                    m.device->refresh_after_launcher_change(phone);
                    m.post([this] { m.dialogs->info(m.root, QStringLiteral("Success"), QStringLiteral("Brenvo has been uninstalled.")); }, 100);
                } else {
                    m.log(QStringLiteral("Uninstall failed: %1").arg(out), LogLevel::Error);
                    // `out` is captured by value because this local is gone by the time the posted
                    // dialog opens.
                    m.post([this, out] { m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Uninstall failed:\n%1").arg(out)); });
                }
            } catch (const std::exception& e) {
                log_failure(m.services->log, QStringLiteral("Uninstall failed: "), e);
            }
        },
        confirm, PhoneStart::changing());
}

void SetupPage::remove_device_owner()
{
    const Confirm confirm{QStringLiteral("Confirm"),
                          QStringLiteral("Remove Super Admin?\n\nYou can restore it later using 'Set Super Admin'\nin "
                                         "the Device Manager (requires no accounts on device).\n\nContinue?")};
    m.start->on_phone(
        [this](const Phone& phone) {
            try {
                m.log(QStringLiteral("Removing Super Admin..."));
                // Three results are told apart below: not confirmed, removed and, in the last
                // branch, still in place. The settle time is passed along for the wait before the
                // owner is read again.
                const OwnerRemoval removal = remove_launcher_owner(*m.bridge, *m.device, phone, m.timings.settle_ms).outcome;
                if (removal == OwnerRemoval::Unconfirmed) {
                    // Only a dump that was read proves the removal (the phone may have been
                    // unplugged during the wait); the stored owner flag stays as it was.
                    m.log(QStringLiteral("Could not confirm that Super Admin was removed"), LogLevel::Warning);
                } else if (removal == OwnerRemoval::Removed) {
                    m.log(QStringLiteral("Super Admin removed!"), LogLevel::Success);
                    m.post([this] { m.dialogs->info(m.root, QStringLiteral("Success"), QStringLiteral("Super Admin removed!")); });
                    // Refreshed only on a confirmed removal; the other two branches leave the
                    // stored state alone.
                    m.device->refresh_after_launcher_change(phone);
                } else {
                    // A warning and not an error: the app stays owner and keeps working, and the
                    // dialog lists what the operator can still do on the phone.
                    m.log(QStringLiteral("Could not remove remotely."), LogLevel::Warning);
                    m.post([this] {
                        m.dialogs->warning(m.root, QStringLiteral("Cannot Remove Remotely"),
                                         QStringLiteral("The app must remove device owner from within.\n\nOptions:\n1. Open "
                                                        "Brenvo Admin Panel on device\n   and remove Super Admin from settings\n\n"
                                                        "2. Factory reset the device"));
                    });
                }
            } catch (const std::exception& e) {
                log_failure(m.services->log, QStringLiteral("Failed: "), e);
            }
        },
        confirm, PhoneStart::changing());
}
