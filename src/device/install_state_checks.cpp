// Finding whether the launcher is installed, whether it is device owner, and the device mode.
// Each check keeps what a completed command told in the session of the phone it asked (shown or
// not); without a phone or after a failed command it answers false (or Unknown) and leaves the
// stored value alone.
#include "core/services.h"
#include "bridge/answer_lines.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "bridge/launcher_app.h"
#include "device/install_state.h"

Phone DeviceTracker::current_phone() const
{
    const PhoneSessions::Session current = sessions.current();
    return current ? current->phone() : Phone();
}

bool DeviceTracker::is_current(const Phone& phone) const
{
    const PhoneSessions::Session current = sessions.current();
    return phone.valid() && current && current->name() == phone.serial();
}

PhoneSessions::Session DeviceTracker::session_of(const Phone& phone) const
{
    return phone.valid() ? sessions.find(phone.serial()) : nullptr;
}

bool DeviceTracker::check_brenvo_installed(const Phone& phone)
{
    if (!phone.valid())
        return false;
    // "pm list packages" with the phone gone exits 1 with nothing listed: not an answer.
    const std::optional<QString> listed = bridge.read_answer(phone, launcher_cmd::is_installed());
    if (!listed)
        return false;
    const bool installed = launcher_listed(*listed);
    if (const PhoneSessions::Session session = session_of(phone)) {
        session->brenvo_installed = installed;
        session->tell_facts_changed();
    }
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
    if (const PhoneSessions::Session session = session_of(phone)) {
        session->is_device_owner = owner;
        session->tell_facts_changed();
    }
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
    const std::optional<QString> dump = bridge.read_answer(phone, launcher_cmd::device_policy());
    if (!dump || answer_lines(*dump).isEmpty() || is_refusal_line(answer_lines(*dump).constFirst()))
        return std::nullopt;
    return dump;
}

DeviceMode DeviceTracker::check_device_owner_eligible(const Phone& phone)
{
    if (!phone.valid())
        return DeviceMode::Unknown;
    const PhoneSessions::Session session = session_of(phone);
    if (session && session->is_device_owner)
        return DeviceMode::SuperAdmin;
    return eligibility(phone, read_device_policy(phone));
}

// Another app as device owner rules Super Admin out whatever the accounts say: the launcher can
// never become owner beside it (tests/fixtures/android/dpm-set-device-owner.already-set.*).
DeviceMode DeviceTracker::eligibility(const Phone& phone, const std::optional<QString>& policy_dump)
{
    const QString other = policy_dump ? other_owner_of(device_owner_package(*policy_dump)) : QString();
    if (const PhoneSessions::Session session = session_of(phone))
        session->other_device_owner.set(other);
    if (!other.isEmpty())
        return DeviceMode::Normal;
    const std::optional<QString> accounts =
        bridge.read_answer(phone, {QStringLiteral("shell"), QStringLiteral("dumpsys"), QStringLiteral("account")});
    return accounts ? mode_from_accounts(*accounts) : DeviceMode::Unknown;
}

DeviceMode DeviceTracker::detect_device_mode(const Phone& phone)
{
    const std::optional<QString> dump = read_device_policy(phone);
    const bool owner = dump && launcher_is_device_owner(*dump);
    const PhoneSessions::Session session = session_of(phone);
    if (dump && session)
        session->is_device_owner = owner;
    DeviceMode mode = DeviceMode::Unknown;
    if (session && session->brenvo_installed)
        mode = mode_for_installed_launcher(session->brenvo_flavor.get(), session->is_device_owner);
    else
        mode = owner ? DeviceMode::SuperAdmin : eligibility(phone, dump);
    if (session) {
        session->device_mode.set(mode);
        session->tell_facts_changed();
    }
    return mode;
}

void DeviceTracker::update_setup_install_state()
{
    update_setup_install_state(current_phone());
}

void DeviceTracker::update_setup_install_state(const Phone& phone)
{
    if (!phone.valid())
        return;
    s.tasks.run([this, phone] {
        check_brenvo_installed(phone);
        detect_device_mode(phone);
        if (const PhoneSessions::Session session = session_of(phone))
            session->install_state_pending = false;
        s.tasks.post([this, phone] {
            if (is_current(phone))
                emit install_state_read();
        });
    });
}
