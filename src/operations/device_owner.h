#pragma once
#include <QString>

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
