// The device poll: one chain of listings, each scheduling the next when it ends.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "security/security_page.h"
#include "setup/setup_page.h"
#include "apps/apps_page.h"
#include "device/device_listing.h"
#include "device/phone_choice.h"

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

// While adb is missing, every turn looks for it again: a technician without the internet
// installs it from the distribution or unpacks it by hand, and the program takes it up without
// a restart.
void DeviceTracker::detect_devices_worker()
{
    if (!m.bridge->take_up_adb()) {
        m.post([this] { show_adb_state(); });
        schedule_next_poll();
        return;
    }
    try {
        const QString adb = m.bridge->get_adb_path();
        if (adb.isEmpty()) {
            schedule_next_poll();
            return;
        }
        // The long form tells each entry's USB port and connection (transport id): the port
        // labels, and phones that report one serial told apart.
        const ProcessResult r = run_process(adb, {QStringLiteral("devices"), QStringLiteral("-l")}, m.timings.devices_timeout_ms);
        m.bridge->notice_server_mismatch(r);
        const DeviceListing listing = parse_device_listing(r.stdout_text);
        m.bridge->set_ready_serials(listing.serials, ready_transport_ids(listing));
        apply_listing(without_entries(listing, read_listed_phones(adb, listing)));
        // Once per adb, after its first listing: the saved log's header names its version.
        m.bridge->read_adb_version(adb);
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
    std::lock_guard<std::mutex> lock(choice_mutex_);
    for (const QString& line : shared_serial_warnings(listing, shared_warned_))
        m.log(line, LogLevel::Warning);
    last_ready_ = listing.serials;
    picker.set(listing.entries.size() > 1 ? picker_entries(listing, models_) : QList<PickerEntry>());
    QString previous = m.device_connected ? m.current_device.get() : QString();
    // The phone worked with keeps its connection while a phone with its serial comes or goes;
    // only its name changes.
    for (const ListedEntry& was : listed.get()) {
        if (previous.isEmpty() || was.serial != previous)
            continue;
        const QString renamed = same_connection(listing.listed, was);
        if (renamed != previous) {
            m.current_device.set(renamed);
            last_serial_ = renamed;
            previous = renamed;
        }
        break;
    }
    listed.set(listing.listed);
    const QString serial = pick_current_device(listing, previous);
    if (!previous.isEmpty() && serial != previous)
        forget_disconnected_phone(true);
    if (!serial.isEmpty() && serial != previous)
        take_up_phone(serial, QStringLiteral("Device connected: %1").arg(serial));
    log_other_phones(listing, serial);
    m.post([this] { update_device_display(); });
    const HostKind host = m.bridge->host();
    if (const std::optional<QString> waiting = waiting_text_for(listing, host))
        m.post([this, text = *waiting] { set_waiting_text(text); });
    for (const QString& line : state_warnings_.update(listing.listed, state_clock_.elapsed(), host))
        m.log(line, LogLevel::Warning);
}

// With several phones listed, each entry's model is read once while it stays listed (for the
// picker), and so is the phone serial of an "ip:port" entry, which names none (for its twin).
// Returns the wireless entries that are a phone also listed over USB. Silent, like the listing.
QStringList DeviceTracker::read_listed_phones(const QString& adb, const DeviceListing& listing)
{
    if (listing.entries.size() < 2) {
        models_.clear();
        phone_serials_.clear();
        return {};
    }
    auto getprop = [&](const QString& entry, const char* prop) {
        const ProcessResult r = run_process(adb, Phone(entry).selector() + QStringList{QStringLiteral("shell"), QStringLiteral("getprop"),
                                                                                       QString::fromLatin1(prop)},
                                            m.timings.devices_timeout_ms);
        return r.exit_code == 0 ? r.stdout_text.trimmed() : QString();
    };
    QHash<QString, QString> models;
    QHash<QString, QString> serials;
    for (const QString& entry : listing.serials) {
        try {
            models.insert(entry, models_.contains(entry) ? models_.value(entry) : getprop(entry, "ro.product.model"));
            if (is_wireless_serial(entry) && serial_in_wireless_name(entry).isEmpty())
                serials.insert(entry, phone_serials_.contains(entry) ? phone_serials_.value(entry) : getprop(entry, "ro.serialno"));
        } catch (const std::exception&) {
            // Read again on the next poll.
        }
    }
    models_ = models;
    phone_serials_ = serials;
    return twin_entries(listing, phone_serials_);
}

// The picker's choice: the phone chosen is taken up as on a connect (everything read from the
// one before goes with it); the poll then keeps it while it is listed.
void DeviceTracker::choose_phone(const QString& serial)
{
    {
        std::lock_guard<std::mutex> lock(choice_mutex_);
        const QString previous = m.device_connected ? m.current_device.get() : QString();
        if (serial.isEmpty() || serial == previous || !last_ready_.contains(serial))
            return;
        if (!previous.isEmpty())
            forget_disconnected_phone(false);
        take_up_phone(serial, QStringLiteral("Working with phone %1").arg(serial));
    }
    m.post([this] { update_device_display(); });
}

QStringList DeviceTracker::ready_phones() const
{
    QStringList out;
    for (const PickerEntry& e : picker.get())
        if (e.ready)
            out << e.serial;
    if (out.isEmpty() && m.device_connected)
        out << m.current_device.get();
    return out;
}

void DeviceTracker::take_up_phone(const QString& serial, const QString& line)
{
    const bool another_phone = serial != last_serial_;
    last_serial_ = serial;
    install_state_pending = true;
    m.current_device.set(serial);
    m.device_connected = true;
    m.log(line, LogLevel::Success);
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
void DeviceTracker::forget_disconnected_phone(bool disconnected)
{
    last_phone.set({phone_model_name(m.device_info.get()), m.current_device.get(), QDateTime::currentDateTime()});
    // Facts first: whoever sees the phone gone finds its facts gone too.
    forget_phone_facts();
    m.device_connected = false;
    m.current_device.set(QString());
    if (disconnected)
        m.log(QStringLiteral("Device disconnected"), LogLevel::Warning);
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

// Each waiting entry is reported once while it stays listed (again if its state changes); the
// other usable phones in one line, again only when their number changes (a switch of phone in
// the picker is no news).
void DeviceTracker::log_other_phones(const DeviceListing& listing, const QString& current)
{
    const OtherPhones others = other_phones(listing, current);
    if (others.count != others_noticed_ && !others.text.isEmpty())
        m.log(others.text, LogLevel::Warning);
    others_noticed_ = others.count;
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
