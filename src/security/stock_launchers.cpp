// The phone's stock home apps: which are present, switching them on and off.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "security/security_page.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"

QStringList SecurityPage::get_installed_launchers(const Phone& phone)
{
    QStringList present;
    for (const QString& launcher : DEFAULT_LAUNCHERS) {
        try {
            const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "list", "packages", launcher});
            if (r.exit_code != 0) // not "absent": the phone did not answer the question
                m.log(QStringLiteral("Could not check %1: %2").arg(launcher, refusal_reason(r)), LogLevel::Warning);
            else if (r.stdout_text.contains(launcher))
                present << launcher;
        } catch (const std::exception&) {
            break; // the runner has logged it; keep what was found
        }
    }
    return present;
}

void SecurityPage::toggle_default_launcher(bool enable)
{
    if (!m.require_device())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone, enable] {
        const QStringList present = get_installed_launchers(phone);
        if (present.isEmpty()) {
            m.log(QStringLiteral("No default launcher found"), LogLevel::Warning);
            return;
        }
        for (const QString& launcher : present) {
            if (phone.stopped())
                return;
            const QString failed = QStringLiteral("Failed %1: ").arg(launcher);
            if (!enable) {
                run_judged(m, phone, {{"shell", "pm", "disable-user", "--user", "0", launcher},
                                      [](const ProcessResult& r) { return disable_accepted(r.exit_code, r.combined()); },
                                      QStringLiteral("Disabled: %1").arg(launcher), failed});
                continue;
            }
            try {
                const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "enable", launcher});
                if (enable_accepted(r.exit_code, r.combined())) {
                    m.log(QStringLiteral("Enabled: %1").arg(launcher), LogLevel::Success);
                    continue;
                }
                // A launcher removed for the user comes back with install-existing; when that
                // fails too, the enable's refusal says why.
                JudgedCommand c{{"shell", "pm", "install-existing", launcher},
                                [](const ProcessResult& a) { return reinstall_counted(a.combined()); },
                                QStringLiteral("Reinstalled: %1").arg(launcher), failed};
                c.reason = [r](const ProcessResult&) { return refusal_reason(r); };
                run_judged(m, phone, c);
            } catch (const std::exception& e) {
                log_failure(m, failed, e);
            }
        }
    });
}

void SecurityPage::reinstall_default_launcher()
{
    if (!m.require_device())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone] {
        int count = 0;
        for (const QString& launcher : DEFAULT_LAUNCHERS) {
            try {
                if (reinstall_counted(m.bridge->run_adb(phone, {"shell", "pm", "install-existing", launcher}).combined())) {
                    m.log(QStringLiteral("Reinstalled: %1").arg(launcher), LogLevel::Success);
                    ++count;
                }
            } catch (const std::exception&) {
                // one id failing does not stop the others; the runner has logged it
            }
        }
        if (count == 0)
            m.log(QStringLiteral("No launcher reinstalled"), LogLevel::Warning);
        else
            m.log(QStringLiteral("Reinstalled %1 launcher(s)").arg(count), LogLevel::Success);
    });
}
