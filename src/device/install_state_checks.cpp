// Finding whether the launcher is installed, whether it is device owner, and the device mode.
// Each check stores what a completed command told about the phone the window shows; without a
// phone, after a failed command, or for a phone that is no longer the one shown, it answers
// false (or "unknown") and leaves the stored value alone.
#include "app/brenvo_manager.h"
#include "bridge/answer_lines.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "setup/setup_page.h"
#include "bridge/launcher_app.h"
#include "device/install_state.h"

bool DeviceTracker::is_current(const Phone& phone) const
{
    return phone.valid() && m.device_connected && m.current_device.get() == phone.serial();
}

bool DeviceTracker::store_if_current(const Phone& phone, const std::function<void()>& store)
{
    std::lock_guard<std::mutex> lock(choice_mutex_);
    if (!is_current(phone))
        return false;
    store();
    return true;
}

bool DeviceTracker::check_brenvo_installed(const Phone& phone)
{
    if (!phone.valid())
        return false;
    // "pm list packages" with the phone gone exits 1 with nothing listed: not an answer.
    const std::optional<QString> listed = m.bridge->read_answer(phone, launcher_cmd::is_installed());
    if (!listed)
        return false;
    const bool installed = launcher_listed(*listed);
    store_if_current(phone, [&] { m.brenvo_installed = installed; });
    return installed;
}

bool DeviceTracker::check_device_owner(const Phone& phone)
{
    return read_device_owner(phone).value_or(false);
}

std::optional<bool> DeviceTracker::read_device_owner(const Phone& phone)
{
    const std::optional<QString> dump = read_device_policy(phone);
    if (!dump)
        return std::nullopt;
    const bool owner = launcher_is_device_owner(*dump);
    store_if_current(phone, [&] { m.is_device_owner = owner; });
    return owner;
}

std::optional<QString> DeviceTracker::read_device_owner_package(const Phone& phone)
{
    const std::optional<QString> dump = read_device_policy(phone);
    if (!dump)
        return std::nullopt;
    return device_owner_package(*dump);
}

// A dump only counts when the command ran, exited 0 and said something that is no refusal (an
// empty answer of a phone gone or of a stream cut short, or an old bridge's exit-0 "Exception
// occurred ...", would read as "no device owner").
std::optional<QString> DeviceTracker::read_device_policy(const Phone& phone)
{
    if (!phone.valid())
        return std::nullopt;
    const std::optional<QString> dump = m.bridge->read_answer(phone, launcher_cmd::device_policy());
    if (!dump || answer_lines(*dump).isEmpty() || is_refusal_line(answer_lines(*dump).constFirst()))
        return std::nullopt;
    return dump;
}

QString DeviceTracker::check_device_owner_eligible(const Phone& phone)
{
    if (!phone.valid())
        return QStringLiteral("unknown");
    if (is_current(phone) && m.is_device_owner)
        return QStringLiteral("superadmin");
    return eligibility(phone, read_device_policy(phone));
}

// Another app as device owner rules Super Admin out whatever the accounts say: the launcher can
// never become owner beside it (tests/fixtures/android/dpm-set-device-owner.already-set.*).
QString DeviceTracker::eligibility(const Phone& phone, const std::optional<QString>& policy_dump)
{
    const QString other = policy_dump ? other_owner_of(device_owner_package(*policy_dump)) : QString();
    store_if_current(phone, [&] { other_device_owner.set(other); });
    if (!other.isEmpty())
        return QStringLiteral("normal");
    const std::optional<QString> accounts =
        m.bridge->read_answer(phone, {QStringLiteral("shell"), QStringLiteral("dumpsys"), QStringLiteral("account")});
    return accounts ? mode_from_accounts(*accounts) : QStringLiteral("unknown");
}

QString DeviceTracker::detect_device_mode(const Phone& phone)
{
    const std::optional<QString> dump = read_device_policy(phone);
    const bool owner = dump && launcher_is_device_owner(*dump);
    if (dump)
        store_if_current(phone, [&] { m.is_device_owner = owner; });
    QString mode;
    if (m.brenvo_installed)
        mode = mode_for_installed_launcher(m.brenvo_flavor.get(), m.is_device_owner);
    else
        mode = owner ? QStringLiteral("superadmin") : eligibility(phone, dump);
    store_if_current(phone, [&] { m.device_mode.set(mode); });
    return mode;
}

void DeviceTracker::update_setup_install_state()
{
    update_setup_install_state(m.take_phone());
}

void DeviceTracker::update_setup_install_state(const Phone& phone)
{
    if (!phone.valid())
        return;
    m.run_task([this, phone] {
        check_brenvo_installed(phone);
        detect_device_mode(phone);
        store_if_current(phone, [this] { install_state_pending = false; });
        m.post([this, phone] {
            if (is_current(phone))
                m.setup->_apply_setup_install_state();
        });
    });
}
