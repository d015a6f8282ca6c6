// Finding whether the launcher is installed, whether it is device owner, and the device mode.
// Each check stores what a completed command told; without a phone or after a failed command it
// answers false (or "unknown") and leaves the stored value alone.
#include "app/brenvo_manager.h"
#include "bridge/launcher_app.h"
#include "device/install_state.h"

bool BrenvoManager::check_brenvo_installed()
{
    if (!device_connected)
        return false;
    try {
        const bool installed = launcher_listed(run_adb(launcher_cmd::is_installed()).combined());
        brenvo_installed = installed;
        return installed;
    } catch (const std::exception&) {
        return false;
    }
}

bool BrenvoManager::check_device_owner()
{
    if (!device_connected)
        return false;
    try {
        const bool owner = launcher_is_device_owner(run_adb(launcher_cmd::device_policy()).combined());
        is_device_owner = owner;
        return owner;
    } catch (const std::exception&) {
        return false;
    }
}

QString BrenvoManager::check_device_owner_eligible()
{
    if (!device_connected)
        return QStringLiteral("unknown");
    if (is_device_owner)
        return QStringLiteral("superadmin");
    try {
        return mode_from_accounts(
            run_adb({QStringLiteral("shell"), QStringLiteral("dumpsys"), QStringLiteral("account")}).combined());
    } catch (const std::exception&) {
        return QStringLiteral("unknown");
    }
}

QString BrenvoManager::detect_device_mode()
{
    check_device_owner();
    const QString mode = brenvo_installed ? mode_for_installed_launcher(brenvo_flavor.get(), is_device_owner)
                                          : check_device_owner_eligible();
    device_mode.set(mode);
    return mode;
}

void BrenvoManager::update_setup_install_state()
{
    run_task([this] {
        check_brenvo_installed();
        detect_device_mode();
        post([this] { _apply_setup_install_state(); });
    });
}
