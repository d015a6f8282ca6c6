// Reading storage, memory and battery from the phone for the Device Info cards.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "device/device_stats.h"

void DeviceTracker::_fetch_device_stats(const Phone& phone)
{
    m.run_task([this, phone] {
        if (!is_current(phone))
            return;
        // Any failure drops the whole update; the cards keep what they showed.
        try {
            const auto storage = parse_df(m.bridge->run_adb(phone, {QStringLiteral("shell"), QStringLiteral("df"), QStringLiteral("/data")}).stdout_text);
            if (!storage)
                return;
            const auto memory = parse_meminfo(
                m.bridge->run_adb(phone, {QStringLiteral("shell"), QStringLiteral("cat"), QStringLiteral("/proc/meminfo")}).stdout_text);
            if (!memory)
                return;
            const auto battery = parse_battery(
                m.bridge->run_adb(phone, {QStringLiteral("shell"), QStringLiteral("dumpsys"), QStringLiteral("battery")}).stdout_text);
            if (!battery)
                return;
            const DeviceStats stats{*storage, *memory, *battery};
            // A phone unplugged meanwhile has had its cards emptied; leave them so.
            m.post([this, stats, phone] {
                if (is_current(phone))
                    _show_device_stats(stats);
            });
        } catch (const std::exception&) {
        }
    });
}
