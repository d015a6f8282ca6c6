// Finding whether the launcher is installed, whether it is device owner, and the device mode.
// Each check stores what a completed command told; without a phone or after a failed command it
// answers false (or "unknown") and leaves the stored value alone.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "setup/setup_page.h"
#include "bridge/launcher_app.h"
#include "device/install_state.h"

bool DeviceTracker::check_brenvo_installed()
{
    if (!m.device_connected)
        return false;
    try {
        const bool installed = launcher_listed(m.bridge->run_adb(launcher_cmd::is_installed()).combined());
        m.brenvo_installed = installed;
        return installed;
    } catch (const std::exception&) {
        return false;
    }
}

bool DeviceTracker::check_device_owner()
{
    return read_device_owner().value_or(false);
}

std::optional<bool> DeviceTracker::read_device_owner()
{
    const std::optional<QString> dump = read_device_policy();
    if (!dump)
        return std::nullopt;
    const bool owner = launcher_is_device_owner(*dump);
    m.is_device_owner = owner;
    return owner;
}

std::optional<QString> DeviceTracker::read_device_owner_package()
{
    const std::optional<QString> dump = read_device_policy();
    if (!dump)
        return std::nullopt;
    return device_owner_package(*dump);
}

// A dump only counts when the command ran and exited 0: with the phone gone, adb answers
// "no devices/emulators found" with status 1, which would read as "no device owner".
std::optional<QString> DeviceTracker::read_device_policy()
{
    if (!m.device_connected)
        return std::nullopt;
    try {
        const ProcessResult r = m.bridge->run_adb(launcher_cmd::device_policy());
        if (r.exit_code != 0)
            return std::nullopt;
        return r.combined();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QString DeviceTracker::check_device_owner_eligible()
{
    if (!m.device_connected)
        return QStringLiteral("unknown");
    if (m.is_device_owner)
        return QStringLiteral("superadmin");
    try {
        return mode_from_accounts(
            m.bridge->run_adb({QStringLiteral("shell"), QStringLiteral("dumpsys"), QStringLiteral("account")}).combined());
    } catch (const std::exception&) {
        return QStringLiteral("unknown");
    }
}

QString DeviceTracker::detect_device_mode()
{
    check_device_owner();
    const QString mode = m.brenvo_installed ? mode_for_installed_launcher(m.brenvo_flavor.get(), m.is_device_owner)
                                          : check_device_owner_eligible();
    m.device_mode.set(mode);
    return mode;
}

void DeviceTracker::update_setup_install_state()
{
    m.run_task([this] {
        check_brenvo_installed();
        detect_device_mode();
        m.post([this] { m.setup->_apply_setup_install_state(); });
    });
}
