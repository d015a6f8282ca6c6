/*
 * Tries to enable the package first and reinstalls it only after a refusal; an exception from the
 * enable leaves before the second command.
 */
#include "security/enable_package.h"
#include "ui/page_context.h"
#include "bridge/bridge.h"
#include "bridge/package_answers.h"

void enable_or_reinstall(PageContext& m, const Phone& phone, const QString& package, JudgedCommand reinstall)
{
    const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "enable", package});
    if (package_enabled(r, package)) {
        m.log(QStringLiteral("Enabled: %1").arg(package), LogLevel::Success);
        return;
    }
    reinstall.args = QStringList{"shell", "pm", "install-existing", package};
    reinstall.done_line = QStringLiteral("Reinstalled: %1").arg(package);
    // Captures the enable's answer by value and ignores the reinstall's, so the reason given is
    // the first refusal.
    reinstall.reason = [r](const ProcessResult&) { return refusal_reason(r); };
    run_judged(*m.bridge, phone, reinstall);
}
