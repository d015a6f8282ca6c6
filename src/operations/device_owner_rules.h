#pragma once
#include "bridge/process_runner.h"

#include <QString>
#include <optional>

// How the phone's answers to setting the launcher as device owner are judged. Success is the
// phone's own line, never a word inside another line.

// First matching test wins: set needs the phone's line "Success: Device owner set to ..." with
// exit 0 and no refusal (tests/fixtures/android/dpm-set-device-owner.ok.*); the refusals are
// told apart by their words.
enum class DeviceOwnerOutcome { Set, AccountsPresent, SeveralUsers, AlreadySet, Failed };
DeviceOwnerOutcome judge_set_device_owner(const ProcessResult& r);

// Set, or "already" in any case unless the phone is refusing because of its accounts or its
// users. An "already" answer still has to be followed by a look at which app the owner is
// (`owner_after_already`).
bool device_owner_step_succeeded(const ProcessResult& r);

// After an "already" answer: whose the device owner is, from the package the device-policy
// dump names (absent: the dump could not be read).
enum class ExistingOwner { Launcher, OtherApp, Unconfirmed };
ExistingOwner owner_after_already(const std::optional<QString>& owner_package);
