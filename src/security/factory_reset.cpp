// The guided factory reset: the operator picks the phone's reset screen or recovery and finishes
// the reset on the phone; this program never wipes it by itself.
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "operations/grant_rules.h"
#include "security/security_page.h"
#include "bridge/launcher_app.h"
#include "bridge/phone_answers.h"
#include "operations/lockdown_rules.h"

#include <QMainWindow>

// Both questions are asked in the preparing lambda, before there is a task. An empty PhoneTask
// ends the operation there, so backing out at either box sends no command to the phone.
void SecurityPage::sa_factory_reset()
{
    m.start->prepared_on_phone([this]() -> PhoneTask {
        const ChoiceQuestion question{
            QStringLiteral("Factory Reset"),
            QStringLiteral("WARNING: This will erase ALL data."),
            QStringLiteral("Choose a reset method:"),
            {{QStringLiteral("settings"), QStringLiteral("Via Settings  (opens reset screen on device)")},
             {QStringLiteral("recovery"), QStringLiteral("Via Recovery  (reboots to recovery menu)")}}};
        // The answer is the id of the chosen entry, "settings" or "recovery", not its label;
        // _factory_reset_worker compares against the same id. Empty means that no method was
        // chosen.
        const QString method = m.dialogs->choose_one(m.root, question);
        if (method.isEmpty())
            return {};
        if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Final Confirmation"),
                                   QStringLiteral("All data will be permanently deleted. Continue?")))
            return {};
        // The method is captured by value, because the task runs after this lambda and its locals
        // are gone.
        return [this, method](const Phone& phone) { _factory_reset_worker(phone, method); };
    });
}

// Only "settings" is compared, so a new entry in the question needs its own branch here: any other
// id reboots to recovery.
void SecurityPage::_factory_reset_worker(const Phone& phone, const QString& method)
{
    // Covers both methods, so an exception thrown inside _reset_by_settings also ends as a
    // "Factory reset failed" line.
    try {
        if (method == QLatin1String("settings")) {
            _reset_by_settings(phone);
            return;
        }
        m.log(QStringLiteral("Rebooting to recovery..."));
        // adb refuses without a phone ("error: no devices/emulators found", exit 1): then the
        // phone never rebooted.
        run_judged(*m.bridge, phone, {{"reboot", "recovery"}, reboot_sent, QStringLiteral("Rebooted to recovery"),
                              QStringLiteral("Factory reset failed: ")});
    } catch (const std::exception& e) {
        log_failure(m.services->log, QStringLiteral("Factory reset failed: "), e);
    }
}

void SecurityPage::_reset_by_settings(const Phone& phone)
{
    m.log(QStringLiteral("Enabling Settings app..."));
    // Settings may have been disabled or removed for the user from this same page, and Android
    // starts no screen of such a package. That is why both commands come before the first "am
    // start"; their answers are not judged.
    m.bridge->run_adb(phone, {"shell", "pm", "enable", "com.android.settings"});
    m.bridge->run_adb(phone, {"shell", "pm", "install-existing", "com.android.settings"});
    m.bridge->run_adb(phone, launcher_cmd::force_stop());
    // The screens are tried in list order and the first that opens ends the method. A refused one
    // is passed over without a log line.
    for (const QString& screen : factory_reset_screens()) {
        if (reset_screen_opened(m.bridge->run_adb(phone, {"shell", "am", "start", "-n", screen}))) {
            m.log(QStringLiteral("Factory reset screen opened"), LogLevel::Success);
            return;
        }
    }
    // Reached when none of the reset screens opened: the general Settings screen is started
    // instead.
    JudgedCommand c{{"shell", "am", "start", "-a", "android.settings.SETTINGS"}, screen_opened,
                    QStringLiteral("Settings opened - navigate to Reset"), QStringLiteral("Factory reset failed: Settings did not open: ")};
    // Warning rather than Success, as the operator still has to find the reset entry by hand.
    c.done_level = LogLevel::Warning;
    c.not_run_prefix = QStringLiteral("Factory reset failed: ");
    run_judged(*m.bridge, phone, c);
}
