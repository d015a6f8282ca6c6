/*
 * Takes the launcher's device-owner role away or gives it, and reports what the phone's state
 * shows rather than what the command claimed. Both functions send one adb command first and then,
 * where its answer cannot settle the matter, ask the DeviceTracker who the owner is. Removal does
 * that on each run, after a pause; setting does it only on an "already" answer. No state is kept
 * between calls.
 */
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
    // Without a refusal, the outer trim drops leading blank lines so that section 0 is the first
    // line with text; empty output gives an empty line.
    const QString line = refusal.isEmpty() ? answer.combined().trimmed().section(QLatin1Char('\n'), 0, 0).trimmed() : refusal;
    // The broadcast asks the launcher to give the role up; am's answer only says that it was
    // delivered, not what the app did. Only the dump read after the phone settled tells.
    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
    const std::optional<bool> still_owner = device.read_device_owner(phone);
    // Tests whether the dump was read, not the flag inside: a present false passes on and means
    // Removed.
    if (!still_owner)
        return {OwnerRemoval::Unconfirmed, line};
    return {*still_owner ? OwnerRemoval::StillOwner : OwnerRemoval::Removed, line};
}

namespace {
// What an answer other than "already" means on its own.
OwnerSetting outcome_of(DeviceOwnerOutcome judged)
{
    switch (judged) {
    case DeviceOwnerOutcome::Set:
        return OwnerSetting::Set;
    case DeviceOwnerOutcome::AccountsPresent:
        return OwnerSetting::AccountsPresent;
    case DeviceOwnerOutcome::SeveralUsers:
        return OwnerSetting::SeveralUsers;
    // The caller handles AlreadySet before calling here; it is listed so that the switch names
    // each enumerator.
    case DeviceOwnerOutcome::AlreadySet:
    case DeviceOwnerOutcome::Failed:
        break;
    }
    return OwnerSetting::Failed;
}
} // namespace

OwnerSettingAnswer set_launcher_owner(Bridge& bridge, DeviceTracker& device, const Phone& phone,
                                      const std::function<bool()>& may_look)
{
    OwnerSettingAnswer result;
    result.answer = bridge.run_adb(phone, launcher_cmd::set_device_owner());
    const DeviceOwnerOutcome judged = judge_set_device_owner(result.answer);
    if (judged != DeviceOwnerOutcome::AlreadySet) {
        result.outcome = outcome_of(judged);
        return result;
    }
    // An empty may_look counts as consent. On a no, the phone's answer is already in the result,
    // but owner() stays false.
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
        // OtherApp is returned only for a present, non-empty name, so the optional holds a value
        // here.
        result.owner_package = *owner;
        break;
    case ExistingOwner::Unconfirmed:
        result.outcome = OwnerSetting::Unconfirmed;
        break;
    }
    return result;
}
