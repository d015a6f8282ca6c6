// Is the launcher app (or another package) on the phone? Guards the launcher's own actions.
#include "app/brenvo_manager.h"
#include "apps/apps_page.h"
#include "bridge/bridge.h"

#include <QMainWindow>
#include "bridge/launcher_app.h"
#include "bridge/package_name.h"
#include "device/install_state.h"

bool AppsPage::is_app_installed(const Phone& phone, const QString& package)
{
    if (!is_valid_package_name(package))
        return false;
    try {
        return package_listed(m.bridge->run_adb(phone, {"shell", "pm", "list", "packages", package}).stdout_text, package);
    } catch (const std::exception&) {
        return false;
    }
}

bool AppsPage::check_app_installed()
{
    if (!m.require_device())
        return false;
    if (!is_app_installed(m.take_phone(), QString::fromLatin1(PACKAGE_NAME))) {
        m.dialogs->error(m.root, QStringLiteral("Error"),
                       QStringLiteral("Brenvo app is not installed.\nInstall the APK first from the Setup tab."));
        return false;
    }
    return true;
}
