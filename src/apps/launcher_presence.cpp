// Is the launcher app (or another package) on the phone? Guards the launcher's own actions.
#include "app/brenvo_manager.h"
#include "apps/apps_page.h"
#include "bridge/bridge.h"

#include <QMainWindow>
#include "bridge/launcher_app.h"
#include "bridge/package_name.h"
#include "apps/app_listing.h"
#include "bridge/package_answers.h"
#include "device/install_state.h"

bool AppsPage::is_app_installed(const Phone& phone, const QString& package)
{
    return _read_app_installed(phone, package).value_or(false);
}

// Absent when the phone gave no answer to the question: a failed list is no proof that the
// package is missing, and must not be reported as "not installed".
std::optional<bool> AppsPage::_read_app_installed(const Phone& phone, const QString& package, QString* why)
{
    if (!is_valid_package_name(package))
        return false;
    try {
        const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "list", "packages", package});
        if (!list_answer_ok(r.exit_code, r.combined())) {
            if (why)
                *why = refusal_reason(r);
            return std::nullopt;
        }
        return package_listed(r.stdout_text, package);
    } catch (const std::exception& e) {
        if (why)
            *why = error_text(e);
        return std::nullopt;
    }
}

bool AppsPage::check_app_installed()
{
    if (!m.require_device())
        return false;
    QString why;
    const std::optional<bool> installed = _read_app_installed(m.take_phone(), QString::fromLatin1(PACKAGE_NAME), &why);
    if (!installed) {
        m.dialogs->error(m.root, QStringLiteral("Error"),
                         QStringLiteral("Could not check whether Brenvo is installed:\n%1").arg(why));
        return false;
    }
    if (!*installed) {
        m.dialogs->error(m.root, QStringLiteral("Error"),
                       QStringLiteral("Brenvo app is not installed.\nInstall the APK first from the Setup tab."));
        return false;
    }
    return true;
}
