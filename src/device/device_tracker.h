#pragma once
#include "app/log_file.h"
#include "app/shared_value.h"
#include "device/device_mode.h"
#include "device/device_states.h"
#include "device/device_stats.h"
#include "device/phone_choice.h"
#include "device/phone_sessions.h"

#include <QElapsedTimer>
#include <QObject>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class Bridge;
class Phone;
class Services;
struct DeviceListing;

// Device tracking: the poll that notices the phone coming and going, the connect follow-up,
// the phone's details and statistics, and its install state and device mode. It opens and ends
// a session per listed phone (phone_sessions.h), keeps what it reads from a phone in that phone's
// session and tells the window through its signals (all sent on the UI thread); it knows no page.
class DeviceTracker : public QObject {
    Q_OBJECT
public:
    DeviceTracker(Services& s, Bridge& bridge, PhoneSessions& sessions) : s(s), bridge(bridge), sessions(sessions) {}

    // The phone worked with, for an operation to hold from start to end (invalid when none is
    // connected).
    Phone current_phone() const;

    // ---- the poll (Part of the start-up timers) ---------------------------------------------
    void auto_detect_device();
    void _on_device_connected();
    // Whether `phone` is still the phone the window shows (results of another are dropped).
    bool is_current(const Phone& phone) const;
    // The session of the phone `phone` names (null once it is no longer listed): what is read
    // from `phone` is kept there, whether or not it is the phone shown.
    PhoneSessions::Session session_of(const Phone& phone) const;
    // After the launcher was installed, removed, or changed owner: the phone panel's version
    // line, the Super Admin status and the install state are read again (worker task).
    void refresh_after_launcher_change(const Phone& phone);
    // UI thread: the phone picker's choice becomes the phone worked with (a phone not listed as
    // ready by the latest poll is refused).
    void choose_phone(const QString& serial);
    // What the phone picker lists: empty while at most one entry is listed (the navigation bar
    // then shows the name label alone). Twins are listed once, by USB.
    SharedValue<QList<PickerEntry>> picker;
    // The phones listed as ready by the latest poll, twins once (the current one alone while
    // only one is listed).
    QStringList ready_phones() const;
    // Every entry of the latest poll with its port and connection, in listing order (twins over
    // Wi-Fi left out). Lists of phones label their rows with it and find a replugged phone's row.
    SharedValue<QList<ListedEntry>> listed;
    // "Identify": wakes `phone`'s screen and vibrates it for a second (worker task); a refusal
    // is logged as "Vibration not available: {the phone's line}".
    void identify_phone(const Phone& phone);
    // The phone worked with before the current one left (the saved log names it when none is
    // connected).
    SharedValue<LastPhone> last_phone;

    // ---- information and statistics -----------------------------------------------------------
    // Reads the properties and the launcher's version; true when they were read.
    bool get_device_info(const Phone& phone);
    void _fetch_device_stats(const Phone& phone);

    // ---- install state and device mode (blocking reads) ------------------------------------
    bool check_brenvo_installed(const Phone& phone);
    bool check_device_owner(const Phone& phone);
    // The same read, telling apart "not device owner" from "the dump could not be read"
    // (no phone, a failed or refused command): absent then, and `is_device_owner` kept.
    std::optional<bool> read_device_owner(const Phone& phone);
    // The package of the phone's device owner: empty when there is none, absent when the dump
    // could not be read.
    std::optional<QString> read_device_owner_package(const Phone& phone);
    DeviceMode check_device_owner_eligible(const Phone& phone);
    DeviceMode detect_device_mode(const Phone& phone);
    // What the rack lists of `session`'s phone (rack_phone_facts.h), read once per session, or
    // again with `again` (after a run changed the phone); `done` gets it on the UI thread. A
    // phone no longer listed gets empty facts without a command.
    void read_rack_facts(const PhoneSessions::Session& session, bool again,
                         std::function<void(const RackPhoneFacts&)> done);
    void update_setup_install_state();
    void update_setup_install_state(const Phone& phone);

Q_SIGNALS:
    // A phone became the one worked with (`another_phone`: not the one taken up before, so what
    // was listed of that one is not this one's). The connect follow-up starts right after.
    void phone_taken_up(bool another_phone);
    // The phone worked with left or another was chosen; no session is current any more.
    void phone_forgotten();
    // The phone's owner status was read again (the Security page's Super Admin card).
    void owner_status_read();
    // The install state and the device mode were read for the phone worked with.
    void install_state_read();
    // The phone worked with, its name or the listing changed.
    void display_changed();
    // A poll turn found adb missing.
    void adb_missing();
    // The phone panel's waiting line for what the listing shows.
    void waiting_text_changed(const QString& text);
    // One statistics read of the phone worked with.
    void stats_read(const DeviceStats& stats);

private:
    void detect_devices_worker();
    void schedule_next_poll();
    void apply_listing(const DeviceListing& listing);
    QStringList read_listed_phones(const QString& adb, const DeviceListing& listing);
    void forget_disconnected_phone(bool disconnected);
    void take_up_phone(const QString& serial, const QString& line);
    void post_state_refreshes(const Phone& phone);
    void log_other_phones(const DeviceListing& listing, const QString& current);
    std::optional<QString> read_device_policy(const Phone& phone);
    DeviceMode eligibility(const Phone& phone, const std::optional<QString>& policy_dump);

    Services& s;
    Bridge& bridge;
    PhoneSessions& sessions;
    // Other listed phones already reported, with the text they were reported with. Only the
    // poll chain touches it, one poll at a time.
    QHash<QString, QString> noticed_;
    // How many other usable phones were last reported (poll chain only).
    int others_noticed_ = 0;
    // The phone taken up last (kept across a disconnect: a replug of the same phone keeps the
    // Apps list, another phone clears it). Touched under choice_mutex_ (the poll and the picker).
    QString last_serial_;
    PhoneSessions::Session last_session_;
    // Entries listed in a state other than "device" already reported, and the clock that tells
    // how long a passing state has lasted (poll chain only, like noticed_).
    ListedStateWarnings state_warnings_;
    // The models and phone serials read for the picker and the twins (poll chain only).
    QHash<QString, QString> models_;
    QHash<QString, QString> phone_serials_;
    // Held while a listing or the picker changes the phone worked with.
    std::mutex choice_mutex_;
    QStringList last_ready_;
    // Serials already warned of as reported by several phones (poll chain only).
    QSet<QString> shared_warned_;
    QElapsedTimer state_clock_ = [] { QElapsedTimer t; t.start(); return t; }();
};
