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
        m.bridge->notice_server_mismatch(r);
        apply_listing(parse_device_listing(r.stdout_text));
    } catch (const std::exception&) {
        // A listing that fails or times out is tried again on the next poll.
    }
    schedule_next_poll();
}

void DeviceTracker::apply_listing(const DeviceListing& listing)
{
    const bool was_connected = m.device_connected.load();
    const QString serial = pick_current_device(listing, m.current_device.get());
    m.current_device.set(serial);
    m.bridge->set_several_devices_listed(needs_device_selector(listing));
    if (!serial.isEmpty()) {
        m.device_connected = true;
        if (!was_connected) {
            m.log(QStringLiteral("Device connected: %1").arg(serial), LogLevel::Success);
            m.post([this] { _on_device_connected(); });
        }
    } else {
        m.device_connected = false;
        if (was_connected)
            forget_disconnected_phone();
    }
    log_other_phones(listing, serial);
    m.post([this] { update_device_display(); });
    const bool linux_host = platform_system(m.settings) == QLatin1String("Linux");
    if (const std::optional<QString> waiting = waiting_text_for(listing, linux_host))
        m.post([this, text = *waiting] { set_waiting_text(text); });
    for (const QString& line : state_warnings_.update(listing.listed, state_clock_.elapsed(), linux_host))
        m.log(line, LogLevel::Warning);
}

void DeviceTracker::forget_disconnected_phone()
{
    m.log(QStringLiteral("Device disconnected"), LogLevel::Warning);
    m.brenvo_installed = false;
    m.brenvo_flavor.set(QString());
    m.device_mode.set(QStringLiteral("unknown"));
    m.post([this] { m.setup->_apply_setup_install_state(); });
}

// Each other entry is reported once while it stays listed (again if its state changes).
void DeviceTracker::log_other_phones(const DeviceListing& listing, const QString& current)
{
    QHash<QString, QString> still_listed;
    for (const ListingNotice& n : other_phone_notices(listing, current)) {
        if (noticed_.value(n.serial) != n.text)
            m.log(n.text, LogLevel::Warning);
        still_listed.insert(n.serial, n.text);
    }
    noticed_ = still_listed;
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
