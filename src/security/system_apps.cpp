// Switching apps on and off by package id: the Settings app and any app the operator names.
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include "bridge/refusal_advice.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "security/enable_package.h"
#include "security/security_page.h"
#include "bridge/package_answers.h"
#include "bridge/package_name.h"

#include <QLineEdit>
#include <QMainWindow>

// Serves the Settings card and, through toggle_custom_app, any typed package. The id goes into the
// command as it is given, so typed text must pass _custom_package_or_complain first.
void SecurityPage::toggle_system_app(const QString& package, bool enable)
{
    m.start->on_phone([this, package, enable](const Phone& phone) {
        if (!enable) {
            // Disables the app for user 0 only and leaves it installed, which is why Enable can
            // bring it back.
            run_judged(*m.bridge, phone, {{"shell", "pm", "disable-user", "--user", "0", package}, disabled_answer(package),
                                  QStringLiteral("Disabled: %1").arg(package)});
            return;
        }
        // The disable branch leaves the exceptions to run_judged, while enable_or_reinstall is
        // wrapped here to get its "Failed" line.
        try {
            enable_or_reinstall(m, phone, package, single_action({}, reinstalled_answer(package), QString()));
        } catch (const std::exception& e) {
            log_failure(m.services->log, QStringLiteral("Failed: "), e);
        }
    });
}

// install-existing restores an app for the user from the copy still on the phone. It downloads
// nothing, so an app with no copy left is refused.
void SecurityPage::reinstall_app(const QString& package)
{
    m.start->on_phone([this, package](const Phone& phone) {
        m.log(QStringLiteral("Reinstalling: %1").arg(package));
        run_judged(*m.bridge, phone, single_action({"shell", "pm", "install-existing", package}, reinstalled_answer(package),
                                           QStringLiteral("Reinstalled: %1").arg(package)));
    });
}

QString SecurityPage::_custom_package_or_complain()
{
    // Trimmed first, so a pasted " com.example.app " passes as com.example.app and a field of
    // blanks counts as empty.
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

// An empty result means the operator has already seen the error box, so nothing more is said here.
void SecurityPage::toggle_custom_app(bool enable)
{
    const QString package = _custom_package_or_complain();
    if (!package.isEmpty())
        toggle_system_app(package, enable);
}

// The name is read once, before the question, and captured. Editing the field afterwards does not
// change which app is removed.
void SecurityPage::uninstall_custom_app()
{
    const QString package = _custom_package_or_complain();
    if (package.isEmpty())
        return;
    const Confirm confirm{QStringLiteral("Confirm"), QStringLiteral("Uninstall %1?").arg(package)};
    m.start->on_phone([this, package](const Phone& phone) {
        // -k keeps the app's data and --user 0 removes it for that user only. A preinstalled app
        // thus stays on the system image and can return with install-existing.
        run_judged(*m.bridge, phone, single_action({"shell", "pm", "uninstall", "-k", "--user", "0", package}, uninstalled_answer,
                                           QStringLiteral("Uninstalled: %1").arg(package), QStringLiteral("Could not uninstall: ")));
    }, confirm, NoPhone::TaskSays);
}
