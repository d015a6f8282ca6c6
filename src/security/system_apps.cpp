// Switching apps on and off by package id: the Settings app and any app the operator names.
#include "app/brenvo_manager.h"
#include "bridge/refusal_advice.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "security/security_page.h"
#include "bridge/package_answers.h"
#include "bridge/package_name.h"

#include <QLineEdit>
#include <QMainWindow>

void SecurityPage::toggle_system_app(const QString& package, bool enable)
{
    if (!m.require_device())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone, package, enable] {
        try {
            if (enable) {
                const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "enable", package});
                if (enable_accepted(r.exit_code, r.combined())) {
                    m.log(QStringLiteral("Enabled: %1").arg(package), LogLevel::Success);
                    return;
                }
                if (reinstall_counted(m.bridge->run_adb(phone, {"shell", "pm", "install-existing", package}).combined()))
                    m.log(QStringLiteral("Reinstalled: %1").arg(package), LogLevel::Success);
                else
                    m.log(QStringLiteral("Result: %1").arg(r.combined()), LogLevel::Warning);
            } else {
                const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "disable-user", "--user", "0", package});
                if (disable_accepted(r.exit_code, r.combined()))
                    m.log(QStringLiteral("Disabled: %1").arg(package), LogLevel::Success);
                else
                    m.log(QStringLiteral("Failed: %1").arg(explained_refusal(r.combined(), r.combined())), LogLevel::Error);
            }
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
        try {
            const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "install-existing", package});
            if (reinstall_accepted(r.exit_code, r.combined()))
                m.log(QStringLiteral("Reinstalled: %1").arg(package), LogLevel::Success);
            else
                m.log(QStringLiteral("Result: %1").arg(r.combined()), LogLevel::Warning);
        } catch (const std::exception& e) {
            log_failure(m, QStringLiteral("Failed: "), e);
        }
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
        try {
            const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "uninstall", "-k", "--user", "0", package});
            if (uninstall_accepted(r.exit_code, r.combined()))
                m.log(QStringLiteral("Uninstalled: %1").arg(package), LogLevel::Success);
            else
                m.log(QStringLiteral("Could not uninstall: %1").arg(explained_refusal(r.combined(), refusal_line(r))), LogLevel::Warning);
        } catch (const std::exception& e) {
            log_failure(m, QStringLiteral("Failed: "), e);
        }
    });
}
