// The device poll: one chain of listings, each scheduling the next when it ends.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "security/security_page.h"
#include "setup/setup_page.h"
#include "device/device_listing.h"

#include <chrono>
#include <thread>

void DeviceTracker::auto_detect_device()
{
    if (m.is_busy) {
        schedule_next_poll();
        return;
    }
    m.run_task([this] { detect_devices_worker(); });
}

void DeviceTracker::schedule_next_poll()
{
    m.post([this] { auto_detect_device(); }, m.timings.poll_period_ms);
}

void DeviceTracker::detect_devices_worker()
{
    if (!m.adb_ready) {
        schedule_next_poll();
        return;
    }
    try {
        const QString adb = m.bridge->get_adb_path();
        if (adb.isEmpty()) {
            schedule_next_poll();
            return;
        }
        const ProcessResult r = run_process(adb, {QStringLiteral("devices")}, m.timings.devices_timeout_ms);
        const DeviceListing listing = parse_device_listing(r.stdout_text);
        const bool was_connected = m.device_connected.load();
        if (!listing.serials.isEmpty()) {
            const QString serial = listing.serials.first();
            m.current_device.set(serial);
            m.device_connected = true;
            if (!was_connected) {
                m.log(QStringLiteral("Device connected: %1").arg(serial), LogLevel::Success);
                m.post([this] { _on_device_connected(); });
            }
        } else {
            m.device_connected = false;
            m.current_device.set(QString());
            if (was_connected) {
                m.log(QStringLiteral("Device disconnected"), LogLevel::Warning);
                m.brenvo_installed = false;
                m.brenvo_flavor.set(QString());
                m.device_mode.set(QStringLiteral("unknown"));
                m.post([this] { m.setup->_apply_setup_install_state(); });
            }
        }
        m.post([this] { update_device_display(); });
        if (!listing.unauthorized.isEmpty() && listing.serials.isEmpty())
            m.post([this] { set_waiting_text(QStringLiteral("\u26A0 Accept USB debugging prompt on phone")); });
    } catch (const std::exception&) {
        // A listing that fails or times out is tried again on the next poll.
    }
    schedule_next_poll();
}

void DeviceTracker::_on_device_connected()
{
    m.run_task([this] {
        const int attempts = m.timings.connect_attempts;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            if (!m.device_connected)
                return;
            get_device_info();
            if (!m.device_info.get().value(QStringLiteral("brenvo_version")).isEmpty())
                break;
            if (attempt < attempts)
                std::this_thread::sleep_for(std::chrono::milliseconds(m.timings.connect_retry_ms));
        }
        m.post([this] { m.security->update_security_tab_status(); });
        m.post([this] { update_setup_install_state(); }, 100);
    });
}
