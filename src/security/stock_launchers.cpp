// The phone's stock home apps: which are present, switching them on and off.
#include "app/brenvo_manager.h"
#include "bridge/launcher_app.h"
#include "security/package_answers.h"

QStringList BrenvoManager::get_installed_launchers()
{
    QStringList present;
    for (const QString& launcher : DEFAULT_LAUNCHERS) {
        try {
            const ProcessResult r = run_adb({"shell", "pm", "list", "packages", launcher});
            if (r.stdout_text.contains(launcher))
                present << launcher;
        } catch (const std::exception&) {
            break; // the runner has logged it; keep what was found
        }
    }
    return present;
}

void BrenvoManager::toggle_default_launcher(bool enable)
{
    if (!require_device())
        return;
    run_task([this, enable] {
        const QStringList present = get_installed_launchers();
        if (present.isEmpty()) {
            log(QStringLiteral("No default launcher found"), LogLevel::Warning);
            return;
        }
        for (const QString& launcher : present) {
            try {
                if (enable) {
                    const ProcessResult r = run_adb({"shell", "pm", "enable", launcher});
                    if (enable_accepted(r.exit_code, r.combined()))
                        log(QStringLiteral("Enabled: %1").arg(launcher), LogLevel::Success);
                    else
                        run_adb({"shell", "pm", "install-existing", launcher});
                } else {
                    const ProcessResult r = run_adb({"shell", "pm", "disable-user", "--user", "0", launcher});
                    if (disable_accepted(r.exit_code, r.combined()))
                        log(QStringLiteral("Disabled: %1").arg(launcher), LogLevel::Success);
                }
            } catch (const std::exception& e) {
                log(QStringLiteral("Failed %1: %2").arg(launcher, error_text(e)), LogLevel::Error);
            }
        }
    });
}
