#include "operations/device_owner.h"
#include "bridge/answer_lines.h"
#include "bridge/bridge.h"
#include "bridge/launcher_app.h"
#include "device/device_tracker.h"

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
