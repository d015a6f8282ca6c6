// The phone's stock home apps: which are present, switching them on and off.
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include "bridge/answer_lines.h"
#include "bridge/bridge.h"
#include "device/install_state.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "security/enable_package.h"
#include "security/security_page.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"

// Sends one command per known id and waits for each. An id that could not be checked is logged and
// left out, so a missing entry does not prove that the app is absent. After an exception the
// remaining ids are not asked.
QStringList SecurityPage::get_installed_launchers(const Phone& phone)
{
    QStringList present;
    for (const QString& launcher : DEFAULT_LAUNCHERS) {
        try {
            // The phone treats the name as a filter and lists each package containing it: asking
            // for com.android.launcher also returns com.android.launcher3. Hence the answer is
            // checked for the exact id below.
            const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "list", "packages", launcher});
            if (!quietly_accepted(r)) // not "absent": the phone did not answer the question
                m.log(QStringLiteral("Could not check %1: %2").arg(launcher, refusal_reason(r)), LogLevel::Warning);
            else if (package_line_listed(r.stdout_text, launcher))
                present << launcher;
        } catch (const std::exception&) {
            break; // the runner has logged it; keep what was found
        }
    }
    return present;
}

// Looks up the present launchers inside the task, because that blocks on the phone, then switches
// them one by one. A refusal for one does not keep the others from being tried.
void SecurityPage::toggle_default_launcher(bool enable)
{
    m.start->on_phone([this, enable](const Phone& phone) {
        const QStringList present = get_installed_launchers(phone);
        if (present.isEmpty()) {
            m.log(QStringLiteral("No default launcher found"), LogLevel::Warning);
            return;
        }
        for (const QString& launcher : present) {
            // Checked before each launcher, so a stop takes effect between two of them; those
            // already switched stay as they are.
            if (phone.stopped())
                return;
            const QString failed = QStringLiteral("Failed %1: ").arg(launcher);
            if (!enable) {
                run_judged(*m.bridge, phone, {{"shell", "pm", "disable-user", "--user", "0", launcher}, disabled_answer(launcher),
                                      QStringLiteral("Disabled: %1").arg(launcher), failed});
                continue;
            }
            // The try is inside the loop so that an exception costs only this launcher. The log
            // line carries its id through the failed prefix.
            try {
                enable_or_reinstall(m, phone, launcher, {{}, reinstalled_answer(launcher), QString(), failed});
            } catch (const std::exception& e) {
                log_failure(m.services->log, failed, e);
            }
        }
    });
}

// Goes through the whole known list, not get_installed_launchers: a launcher removed for the user
// is missing from that answer, yet it is the one install-existing can bring back. An id that is
// refused adds no line here and is not counted.
void SecurityPage::reinstall_default_launcher()
{
    m.start->on_phone([this](const Phone& phone) {
        int count = 0;
        for (const QString& launcher : DEFAULT_LAUNCHERS) {
            try {
                if (package_reinstalled(m.bridge->run_adb(phone, {"shell", "pm", "install-existing", launcher}), launcher)) {
                    m.log(QStringLiteral("Reinstalled: %1").arg(launcher), LogLevel::Success);
                    ++count;
                }
            } catch (const std::exception&) {
                // one id failing does not stop the others; the runner has logged it
            }
        }
        // Sums up the run: two accepted ids out of the list give "Reinstalled 2 launcher(s)", none
        // gives the warning.
        if (count == 0)
            m.log(QStringLiteral("No launcher reinstalled"), LogLevel::Warning);
        else
            m.log(QStringLiteral("Reinstalled %1 launcher(s)").arg(count), LogLevel::Success);
    });
}
