// The device poll: one chain of listings, each scheduling the next when it ends.
#include "core/services.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "device/device_listing.h"
#include "device/phone_choice.h"

#include <chrono>
#include <thread>

void DeviceTracker::auto_detect_device()
{
    if (s.coinbox_downloading) {
        schedule_next_poll();
        return;
    }
    s.tasks.run([this] { detect_devices_worker(); });
}

void DeviceTracker::schedule_next_poll()
{
    s.tasks.post([this] { auto_detect_device(); }, s.timings.poll_period_ms);
}

// While adb is missing, every turn looks for it again: a technician without the internet
// installs it from the distribution or unpacks it by hand, and the program takes it up without
// a restart.
void DeviceTracker::detect_devices_worker()
{
    if (!bridge.take_up_adb()) {
        s.tasks.post([this] { emit adb_missing(); });
        schedule_next_poll();
        return;
    }
    try {
        const QString adb = bridge.get_adb_path();
        if (adb.isEmpty()) {
            schedule_next_poll();
            return;
        }
        // The long form tells each entry's USB port and connection (transport id): the port
        // labels, and phones that report one serial told apart.
        const ProcessResult r = run_process(adb, {QStringLiteral("devices"), QStringLiteral("-l")}, s.timings.devices_timeout_ms);
        bridge.notice_server_mismatch(r);
        const DeviceListing listing = parse_device_listing(r.stdout_text);
        bridge.set_ready_serials(listing.serials, ready_transport_ids(listing));
        apply_listing(without_entries(listing, read_listed_phones(adb, listing)));
        // Once per adb, after its first listing: the saved log's header names its version.
        bridge.read_adb_version(adb);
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
        s.log.add(line, LogLevel::Warning);
    last_ready_ = listing.serials;
    picker.set(listing.entries.size() > 1 ? picker_entries(listing, models_) : QList<PickerEntry>());
    // The phone worked with keeps its session while its connection is listed: a phone with its
    // serial coming or going renames it only.
    const PhoneSessions::Session was = sessions.current();
    sessions.update(listing.listed);
    if (was && !was->ended() && last_session_ == was)
        last_serial_ = was->name();
    listed.set(listing.listed);
    // A phone plugged in again under its name is a new session, but still the one preferred.
    const QString serial = pick_current_device(listing, was ? was->name() : QString());
    const bool kept = was && !was->ended() && serial == was->name();
    if (was && !kept)
        forget_disconnected_phone(true);
    if (!serial.isEmpty() && !kept)
        take_up_phone(serial, QStringLiteral("Device connected: %1").arg(serial));
    log_other_phones(listing, serial);
    s.tasks.post([this] { emit display_changed(); });
    const HostKind host = bridge.host();
    if (const std::optional<QString> waiting = waiting_text_for(listing, host))
        s.tasks.post([this, text = *waiting] { emit waiting_text_changed(text); });
    for (const QString& line : state_warnings_.update(listing.listed, state_clock_.elapsed(), host))
        s.log.add(line, LogLevel::Warning);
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
                                            s.timings.devices_timeout_ms);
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
        const PhoneSessions::Session was = sessions.current();
        const QString previous = was ? was->name() : QString();
        if (serial.isEmpty() || serial == previous || !last_ready_.contains(serial))
            return;
        if (was)
            forget_disconnected_phone(false);
        take_up_phone(serial, QStringLiteral("Working with phone %1").arg(serial));
    }
    s.tasks.post([this] { emit display_changed(); });
}

QStringList DeviceTracker::ready_phones() const
{
    QStringList out;
    for (const PickerEntry& e : picker.get())
        if (e.ready)
            out << e.serial;
    if (out.isEmpty())
        if (const PhoneSessions::Session current = sessions.current())
            out << current->name();
    return out;
}

// The pages are pointed at the phone's session; what they showed of the phone before is not
// this one's and is not looked at again.
void DeviceTracker::take_up_phone(const QString& serial, const QString& line)
{
    const PhoneSessions::Session session = sessions.set_current(serial);
    if (!session)
        return;
    const bool another_phone = serial != last_serial_;
    // The same phone plugged in again is a new session; its Apps list stays until it is loaded.
    if (!another_phone && last_session_ && last_session_ != session)
        session->installed_apps.set(last_session_->installed_apps.get());
    last_serial_ = serial;
    last_session_ = session;
    session->install_state_pending = true;
    s.log.add(line, LogLevel::Success);
    s.tasks.post([this, another_phone] {
        emit phone_taken_up(another_phone);
        _on_device_connected();
    });
}

// The phone that left keeps its facts in its session; no page looks at them any more (a
// "Disable" of the old phone's home app, a Super Admin card reading "Active").
void DeviceTracker::forget_disconnected_phone(bool disconnected)
{
    if (const PhoneSessions::Session was = sessions.current())
        last_phone.set({phone_model_name(was->device_info.get()), was->name(), QDateTime::currentDateTime()});
    sessions.set_current(QString());
    if (disconnected)
        s.log.add(QStringLiteral("Device disconnected"), LogLevel::Warning);
    s.tasks.post([this] { emit phone_forgotten(); });
}

// Each waiting entry is reported once while it stays listed (again if its state changes); the
// other usable phones in one line, again only when their number changes (a switch of phone in
// the picker is no news).
void DeviceTracker::log_other_phones(const DeviceListing& listing, const QString& current)
{
    const OtherPhones others = other_phones(listing, current);
    if (others.count != others_noticed_ && !others.text.isEmpty())
        s.log.add(others.text, LogLevel::Warning);
    others_noticed_ = others.count;
    QHash<QString, QString> still_listed;
    for (const ListingNotice& n : other_phone_notices(listing, current)) {
        if (noticed_.value(n.serial) != n.text)
            s.log.add(n.text, LogLevel::Warning);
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
    const Phone phone = current_phone();
    if (!phone.valid())
        return;
    s.tasks.run([this, phone] {
        const int attempts = s.timings.connect_attempts;
        bool shown = false;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            if (!is_current(phone) || phone.stopped())
                return;
            get_device_info(phone);
            const PhoneSessions::Session session = session_of(phone);
            const bool found = session && !session->device_info.get().value(QStringLiteral("brenvo_version")).isEmpty();
            if (!shown || found)
                post_state_refreshes(phone);
            shown = true;
            if (found)
                break;
            if (attempt < attempts)
                std::this_thread::sleep_for(std::chrono::milliseconds(s.timings.connect_retry_ms));
        }
    });
}

void DeviceTracker::post_state_refreshes(const Phone& phone)
{
    s.tasks.post([this, phone] {
        if (is_current(phone))
            emit owner_status_read();
    });
    s.tasks.post([this, phone] { update_setup_install_state(phone); }, 100);
}

void DeviceTracker::refresh_after_launcher_change(const Phone& phone)
{
    // What a list of phones showed of it is read again when next shown.
    if (const PhoneSessions::Session session = session_of(phone))
        session->rack_facts.set(std::nullopt);
    s.tasks.run([this, phone] {
        if (!is_current(phone))
            return;
        get_device_info(phone);
        post_state_refreshes(phone);
    });
}
