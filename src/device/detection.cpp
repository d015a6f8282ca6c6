// The device poll: one chain of listings, each scheduling the next when it ends.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "security/security_page.h"
#include "setup/setup_page.h"
#include "apps/apps_page.h"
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

// The phone worked with stays while it is listed in the state "device". When it is not (unplugged,
// offline, swapped), that is a disconnect, even with other phones listed; taking up another
// phone is then a connect of its own, never a silent switch.
void DeviceTracker::apply_listing(const DeviceListing& listing)
{
    m.bridge->set_ready_serials(listing.serials);
    const QString previous = m.device_connected ? m.current_device.get() : QString();
    const QString serial = pick_current_device(listing, previous);
    if (!previous.isEmpty() && serial != previous)
        forget_disconnected_phone();
    if (!serial.isEmpty() && serial != previous)
        take_up_phone(serial);
    log_other_phones(listing, serial);
    m.post([this] { update_device_display(); });
    const bool linux_host = platform_system(m.settings) == QLatin1String("Linux");
    if (const std::optional<QString> waiting = waiting_text_for(listing, linux_host))
        m.post([this, text = *waiting] { set_waiting_text(text); });
    for (const QString& line : state_warnings_.update(listing.listed, state_clock_.elapsed(), linux_host))
        m.log(line, LogLevel::Warning);
}

void DeviceTracker::take_up_phone(const QString& serial)
{
    const bool another_phone = serial != last_serial_;
    last_serial_ = serial;
    m.current_device.set(serial);
    m.device_connected = true;
    m.log(QStringLiteral("Device connected: %1").arg(serial), LogLevel::Success);
    m.post([this, another_phone] {
        // The list of a plain replug stays; another phone's apps are not this one's.
        if (another_phone)
            m.apps->clear_app_list();
        m.security->await_phone_status();
        _on_device_connected();
    });
}

// Everything read from the phone that left goes with it at once, so that no page shows it or
// acts on it (a "Disable" of the old phone's home app, a Super Admin card reading "Active").
void DeviceTracker::forget_disconnected_phone()
{
    m.device_connected = false;
    m.current_device.set(QString());
    m.log(QStringLiteral("Device disconnected"), LogLevel::Warning);
    forget_phone_facts();
    m.post([this] {
        m.security->forget_phone();
        m.setup->_apply_setup_install_state();
    });
}

void DeviceTracker::forget_phone_facts()
{
    m.brenvo_installed = false;
    m.is_device_owner = false;
    m.brenvo_flavor.set(QString());
    m.device_mode.set(QStringLiteral("unknown"));
    m.device_info.set({});
    other_device_owner.set(QString());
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

// The reads run until one finds the launcher's version (a phone just plugged in may answer late).
// The first read that finishes already switches the Setup page and the Super Admin card, so that a
// phone without the launcher shows its Installation section at once; a later read that finds the
// launcher switches them again.
void DeviceTracker::_on_device_connected()
{
    const Phone phone = m.take_phone();
    if (!phone.valid())
        return;
    m.run_task([this, phone] {
        const int attempts = m.timings.connect_attempts;
        bool shown = false;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            if (!is_current(phone) || phone.stopped())
                return;
            get_device_info(phone);
            const bool found = !m.device_info.get().value(QStringLiteral("brenvo_version")).isEmpty();
            if (!shown || found)
                post_state_refreshes(phone);
            shown = true;
            if (found)
                break;
            if (attempt < attempts)
                std::this_thread::sleep_for(std::chrono::milliseconds(m.timings.connect_retry_ms));
        }
    });
}

void DeviceTracker::post_state_refreshes(const Phone& phone)
{
    m.post([this, phone] {
        if (is_current(phone))
            m.security->update_security_tab_status();
    });
    m.post([this, phone] { update_setup_install_state(phone); }, 100);
}

void DeviceTracker::refresh_after_launcher_change(const Phone& phone)
{
    m.run_task([this, phone] {
        if (!is_current(phone))
            return;
        get_device_info(phone);
        post_state_refreshes(phone);
    });
}
