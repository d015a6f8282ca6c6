// The device poll: one chain of listings, each scheduling the next when it ends.
#include "app/brenvo_manager.h"
#include "device/device_listing.h"

#include <chrono>
#include <thread>

void BrenvoManager::auto_detect_device()
{
    if (is_busy) {
        schedule_next_poll();
        return;
    }
    run_task([this] { detect_devices_worker(); });
}

void BrenvoManager::schedule_next_poll()
{
    post([this] { auto_detect_device(); }, timings.poll_period_ms);
}

void BrenvoManager::detect_devices_worker()
{
    if (!adb_ready) {
        schedule_next_poll();
        return;
    }
    try {
        const QString adb = get_adb_path();
        if (adb.isEmpty()) {
            schedule_next_poll();
            return;
        }
        const ProcessResult r = run_process(adb, {QStringLiteral("devices")}, timings.devices_timeout_ms);
        const DeviceListing listing = parse_device_listing(r.stdout_text);
        const bool was_connected = device_connected.load();
        if (!listing.serials.isEmpty()) {
            const QString serial = listing.serials.first();
            current_device.set(serial);
            device_connected = true;
            if (!was_connected) {
                log(QStringLiteral("Device connected: %1").arg(serial), LogLevel::Success);
                post([this] { _on_device_connected(); });
            }
        } else {
            device_connected = false;
            current_device.set(QString());
            if (was_connected) {
                log(QStringLiteral("Device disconnected"), LogLevel::Warning);
                brenvo_installed = false;
                brenvo_flavor.set(QString());
                device_mode.set(QStringLiteral("unknown"));
                post([this] { _apply_setup_install_state(); });
            }
        }
        post([this] { update_device_display(); });
        if (!listing.unauthorized.isEmpty() && listing.serials.isEmpty())
            post([this] { set_waiting_text(QStringLiteral("\u26A0 Accept USB debugging prompt on phone")); });
    } catch (const std::exception&) {
        // A listing that fails or times out is tried again on the next poll.
    }
    schedule_next_poll();
}

void BrenvoManager::_on_device_connected()
{
    run_task([this] {
        const int attempts = timings.connect_attempts;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            if (!device_connected)
                return;
            get_device_info();
            if (!device_info.get().value(QStringLiteral("brenvo_version")).isEmpty())
                break;
            if (attempt < attempts)
                std::this_thread::sleep_for(std::chrono::milliseconds(timings.connect_retry_ms));
        }
        // The Security page's Super Admin status refresh is posted here, at once, before the
        // install-state refresh (it arrives with the Security page).
        post([this] { update_setup_install_state(); }, 100);
    });
}
