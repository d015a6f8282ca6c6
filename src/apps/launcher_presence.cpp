// Is the launcher app (or another package) on the phone? Guards the launcher's own actions.
#include "app/brenvo_manager.h"

#include <QMainWindow>
#include "bridge/launcher_app.h"
#include "bridge/package_name.h"
#include "device/install_state.h"

bool BrenvoManager::is_app_installed(const QString& package)
{
    if (!is_valid_package_name(package))
        return false;
    try {
        return package_listed(run_adb({"shell", "pm", "list", "packages", package}).stdout_text, package);
    } catch (const std::exception&) {
        return false;
    }
}

bool BrenvoManager::check_app_installed()
{
    if (!require_device())
        return false;
    if (!is_app_installed(QString::fromLatin1(PACKAGE_NAME))) {
        dialogs->error(root, QStringLiteral("Error"),
                       QStringLiteral("Brenvo app is not installed.\nInstall the APK first from the Setup tab."));
        return false;
    }
    return true;
}
