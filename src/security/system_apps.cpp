// Switching apps on and off by package id: the Settings app and any app the operator names.
#include "app/brenvo_manager.h"
#include "bridge/refusal_advice.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "security/security_page.h"
#include "bridge/package_answers.h"
#include "bridge/package_name.h"

#include <QLineEdit>
#include <QMainWindow>

namespace {
bool enabled_answer(const ProcessResult& r)
{
    return enable_accepted(r.exit_code, r.combined());
}
bool disabled_answer(const ProcessResult& r)
{
    return disable_accepted(r.exit_code, r.combined());
}
bool reinstalled_answer(const ProcessResult& r)
{
    return reinstall_accepted(r.exit_code, r.combined());
}
bool reinstall_counted_answer(const ProcessResult& r)
{
    return reinstall_counted(r.combined());
}
bool uninstalled_answer(const ProcessResult& r)
{
    return uninstall_accepted(r.exit_code, r.combined());
}
} // namespace

void SecurityPage::toggle_system_app(const QString& package, bool enable)
{
    if (!m.require_device())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone, package, enable] {
        if (!enable) {
            run_judged(m, phone, {{"shell", "pm", "disable-user", "--user", "0", package}, disabled_answer,
                                  QStringLiteral("Disabled: %1").arg(package)});
            return;
        }
        try {
            const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "enable", package});
            if (enabled_answer(r)) {
                m.log(QStringLiteral("Enabled: %1").arg(package), LogLevel::Success);
                return;
            }
            // A refused enable may still bring back an app removed for the user; when that fails
            // too, the enable's own refusal says why.
            JudgedCommand c{{"shell", "pm", "install-existing", package}, reinstall_counted_answer,
                            QStringLiteral("Reinstalled: %1").arg(package)};
            c.failed_prefix = QStringLiteral("Result: ");
            c.failed_level = LogLevel::Warning;
            c.not_run_prefix = QStringLiteral("Failed: ");
            c.reason = [r](const ProcessResult&) { return refusal_reason(r); };
            run_judged(m, phone, c);
        } catch (const std::exception& e) {
            log_failure(m, QStringLiteral("Failed: "), e);
        }
    });
}

void SecurityPage::reinstall_app(const QString& package)
{
    if (!m.require_device())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone, package] {
        m.log(QStringLiteral("Reinstalling: %1").arg(package));
        JudgedCommand c{{"shell", "pm", "install-existing", package}, reinstalled_answer, QStringLiteral("Reinstalled: %1").arg(package)};
        c.failed_prefix = QStringLiteral("Result: ");
        c.failed_level = LogLevel::Warning;
        c.not_run_prefix = QStringLiteral("Failed: ");
        run_judged(m, phone, c);
    });
}

QString SecurityPage::_custom_package_or_complain()
{
    const QString package = custom_package->text().trimmed();
    if (package.isEmpty()) {
        m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Enter a package name"));
        return {};
    }
    // Typed by the operator and handed to the phone's shell: only a package id goes.
    if (!is_valid_package_name(package)) {
        m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Invalid package name"));
        return {};
    }
    return package;
}

void SecurityPage::toggle_custom_app(bool enable)
{
    const QString package = _custom_package_or_complain();
    if (!package.isEmpty())
        toggle_system_app(package, enable);
}

void SecurityPage::uninstall_custom_app()
{
    const QString package = _custom_package_or_complain();
    if (package.isEmpty())
        return;
    if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Confirm"), QStringLiteral("Uninstall %1?").arg(package)))
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone, package] {
        JudgedCommand c{{"shell", "pm", "uninstall", "-k", "--user", "0", package}, uninstalled_answer,
                        QStringLiteral("Uninstalled: %1").arg(package)};
        c.failed_prefix = QStringLiteral("Could not uninstall: ");
        c.failed_level = LogLevel::Warning;
        c.not_run_prefix = QStringLiteral("Failed: ");
        run_judged(m, phone, c);
    });
}
