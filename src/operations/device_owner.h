#pragma once
#include "bridge/process_runner.h"

#include <QString>
#include <functional>

class Bridge;
class DeviceTracker;
class Phone;

// What became of removing the launcher as device owner, as the phone's owner dump shows it after.
enum class OwnerRemoval {
    Removed,     // the dump names no owner: removed
    StillOwner,  // still the owner: only the app itself (or a factory reset) can remove it
    Unconfirmed, // the dump could not be read (the phone may have left during the wait)
};

struct OwnerRemovalAnswer {
    OwnerRemoval outcome = OwnerRemoval::Unconfirmed;
    // The phone's own line for the removal broadcast: its first refusal line, else its first line
    // ("Broadcasting: Intent { ... }").
    QString line;
};

// Sends the launcher's removal command, waits `settle_ms` for the phone to settle, then reads
// the owner back (worker tasks only). Throws what the runner throws for the removal command.
OwnerRemovalAnswer remove_launcher_owner(Bridge& bridge, DeviceTracker& device, const Phone& phone, int settle_ms);

// What became of setting the launcher as device owner. "already" is the phone's answer for any
// device owner, so the device-policy dump read after it tells whose the phone is
// (tests/fixtures/android/dpm-set-device-owner.already-set.*).
enum class OwnerSetting {
    Set,             // "Success: Device owner set to ..."
    AlreadyLauncher, // "already", and the dump names the launcher
    OtherApp,        // "already", and the dump names another app (`owner_package`)
    Unconfirmed,     // "already", but the dump could not be read
    NotLooked,       // "already", and the caller stopped the operation before the dump was read
    AccountsPresent, // refused: the phone has accounts
    SeveralUsers,    // refused: a second user or a work profile
    Failed,          // any other answer
};

struct OwnerSettingAnswer {
    OwnerSetting outcome = OwnerSetting::Failed;
    // The phone's answer to the set command.
    ProcessResult answer;
    // The device owner the dump names (OtherApp).
    QString owner_package;

    // The launcher is the device owner now.
    bool owner() const { return outcome == OwnerSetting::Set || outcome == OwnerSetting::AlreadyLauncher; }
};

// Sets the launcher as device owner and, on an "already" answer, reads which app owns the phone
// unless `may_look` (asked first) says no (worker tasks only). Throws what the runner throws for
// the set command.
OwnerSettingAnswer set_launcher_owner(Bridge& bridge, DeviceTracker& device, const Phone& phone,
                                      const std::function<bool()>& may_look = {});
