#pragma once
#include "app/log_file.h"
#include "app/shared_value.h"
#include "device/device_states.h"
#include "device/phone_choice.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class Phone;
class BrenvoManager;
struct DeviceStats;
struct DeviceListing;

// Device tracking: the poll that notices the phone coming and going, the connect follow-up,
// the phone's details and statistics, and its install state and device mode.
class DeviceTracker {
public:
    explicit DeviceTracker(BrenvoManager& m) : m(m) {}

    // ---- the poll (Part of the start-up timers) ---------------------------------------------
    void auto_detect_device();
    void _on_device_connected();
    // Whether `phone` is still the phone the window shows (results of another are dropped).
    bool is_current(const Phone& phone) const;
    // Runs `store` (which keeps facts read from `phone`) only while `phone` is the phone shown,
    // atomically with a disconnect or a switch: a read that ends as its phone leaves keeps nothing.
    bool store_if_current(const Phone& phone, const std::function<void()>& store);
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
    // UI thread: the navigation bar's indicator and the phone panel.
    void update_device_display();
    // The phone panel's waiting line (the prompt while only unauthorised phones are listed).
    void set_waiting_text(const QString& text);
    QString waiting_text;
    // UI thread: the phone panel while adb is missing. After a failed download the waiting line
    // names the missing tool, the advice on getting it stands under the phone and "Retry
    // download" beside the waiting line; all of it goes once adb is found or a retry runs.
    void show_adb_state();
    // UI thread: "Retry download" (one platform-tools attempt on a worker task).
    void retry_adb_download();
    // Card update for one statistics read, and the cards' texts for no phone.
    void _show_device_stats(const DeviceStats& stats);
    void _clear_device_cards();

    // ---- install state and device mode (blocking reads) ------------------------------------
    bool check_brenvo_installed(const Phone& phone);
    bool check_device_owner(const Phone& phone);
    // The same read, telling apart "not device owner" from "the dump could not be read"
    // (no phone, a failed or refused command): absent then, and `is_device_owner` kept.
    std::optional<bool> read_device_owner(const Phone& phone);
    // The package of the phone's device owner: empty when there is none, absent when the dump
    // could not be read.
    std::optional<QString> read_device_owner_package(const Phone& phone);
    QString check_device_owner_eligible(const Phone& phone);
    QString detect_device_mode(const Phone& phone);
    void update_setup_install_state();
    void update_setup_install_state(const Phone& phone);
    // The package of an app other than the launcher that owns the phone shown (empty: none).
    SharedValue<QString> other_device_owner;
    // From taking up a phone until its install state and mode are read: the Setup page offers
    // no install card meanwhile (the mode of the phone before, or none, would choose them).
    std::atomic<bool> install_state_pending{false};

private:
    void detect_devices_worker();
    void schedule_next_poll();
    void apply_listing(const DeviceListing& listing);
    QStringList read_listed_phones(const QString& adb, const DeviceListing& listing);
    void forget_disconnected_phone(bool disconnected);
    void forget_phone_facts();
    void take_up_phone(const QString& serial, const QString& line);
    void post_state_refreshes(const Phone& phone);
    void log_other_phones(const DeviceListing& listing, const QString& current);
    std::optional<QString> read_device_policy(const Phone& phone);
    QString eligibility(const Phone& phone, const std::optional<QString>& policy_dump);

    BrenvoManager& m;
    // Other listed phones already reported, with the text they were reported with. Only the
    // poll chain touches it, one poll at a time.
    QHash<QString, QString> noticed_;
    // How many other usable phones were last reported (poll chain only).
    int others_noticed_ = 0;
    // The phone taken up last (kept across a disconnect: a replug of the same phone keeps the
    // Apps list, another phone clears it). Touched under choice_mutex_ (the poll and the picker).
    QString last_serial_;
    // Entries listed in a state other than "device" already reported, and the clock that tells
    // how long a passing state has lasted (poll chain only, like noticed_).
    ListedStateWarnings state_warnings_;
    // The models and phone serials read for the picker and the twins (poll chain only).
    QHash<QString, QString> models_;
    QHash<QString, QString> phone_serials_;
    // Held while a listing or the picker changes the phone worked with, and while facts read
    // from a phone are kept.
    std::mutex choice_mutex_;
    QStringList last_ready_;
    // Serials already warned of as reported by several phones (poll chain only).
    QSet<QString> shared_warned_;
    QElapsedTimer state_clock_ = [] { QElapsedTimer t; t.start(); return t; }();
};
