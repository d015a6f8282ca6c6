#include "operations/device_owner.h"
#include "bridge/answer_lines.h"
#include "bridge/bridge.h"
#include "bridge/launcher_app.h"
#include "device/device_tracker.h"
#include "operations/device_owner_rules.h"

#include <chrono>
#include <thread>

OwnerRemovalAnswer remove_launcher_owner(Bridge& bridge, DeviceTracker& device, const Phone& phone, int settle_ms)
{
    const ProcessResult answer = bridge.run_adb(phone, launcher_cmd::clear_device_owner());
    const QString refusal = first_refusal_line(answer);
    const QString line = refusal.isEmpty() ? answer.combined().trimmed().section(QLatin1Char('\n'), 0, 0).trimmed() : refusal;
    // The broadcast asks the launcher to give the role up; am's answer only says that it was
    // delivered, not what the app did. Only the dump read after the phone settled tells.
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
    const std::optional<bool> still_owner = device.read_device_owner(phone);
    if (!still_owner)
        return {OwnerRemoval::Unconfirmed, line};
    return {*still_owner ? OwnerRemoval::StillOwner : OwnerRemoval::Removed, line};
}

OwnerSettingAnswer set_launcher_owner(Bridge& bridge, DeviceTracker& device, const Phone& phone,
                                      const std::function<bool()>& may_look)
{
    OwnerSettingAnswer result;
    result.answer = bridge.run_adb(phone, launcher_cmd::set_device_owner());
    switch (judge_set_device_owner(result.answer)) {
    case DeviceOwnerOutcome::Set:
        result.outcome = OwnerSetting::Set;
        return result;
    case DeviceOwnerOutcome::AccountsPresent:
        result.outcome = OwnerSetting::AccountsPresent;
        return result;
    case DeviceOwnerOutcome::SeveralUsers:
        result.outcome = OwnerSetting::SeveralUsers;
        return result;
    case DeviceOwnerOutcome::Failed:
        result.outcome = OwnerSetting::Failed;
        return result;
    case DeviceOwnerOutcome::AlreadySet:
        break;
    }
    if (may_look && !may_look()) {
        result.outcome = OwnerSetting::NotLooked;
        return result;
    }
    const std::optional<QString> owner = device.read_device_owner_package(phone);
    switch (owner_after_already(owner)) {
    case ExistingOwner::Launcher:
        result.outcome = OwnerSetting::AlreadyLauncher;
        break;
    case ExistingOwner::OtherApp:
        result.outcome = OwnerSetting::OtherApp;
        result.owner_package = *owner;
        break;
    case ExistingOwner::Unconfirmed:
        result.outcome = OwnerSetting::Unconfirmed;
        break;
    }
    return result;
}
