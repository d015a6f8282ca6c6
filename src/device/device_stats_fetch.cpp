// Reading storage, memory and battery from the phone for the Device Info cards.
#include "core/services.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "device/device_stats.h"

void DeviceTracker::_fetch_device_stats(const Phone& phone)
{
    s.tasks.run([this, phone] {
        if (!is_current(phone))
            return;
        // Any failure drops the whole update; the cards keep what they showed.
        try {
            const auto storage = parse_df(bridge.run_adb(phone, {QStringLiteral("shell"), QStringLiteral("df"), QStringLiteral("/data")}).stdout_text);
            if (!storage)
                return;
            const auto memory = parse_meminfo(
                bridge.run_adb(phone, {QStringLiteral("shell"), QStringLiteral("cat"), QStringLiteral("/proc/meminfo")}).stdout_text);
            if (!memory)
                return;
            const auto battery = parse_battery(
                bridge.run_adb(phone, {QStringLiteral("shell"), QStringLiteral("dumpsys"), QStringLiteral("battery")}).stdout_text);
            if (!battery)
                return;
            const DeviceStats stats{*storage, *memory, *battery};
            // A phone unplugged meanwhile has had its cards emptied; leave them so.
            s.tasks.post([this, stats, phone] {
                if (is_current(phone))
                    emit stats_read(stats);
            });
        } catch (const std::exception&) {
        }
    });
}
