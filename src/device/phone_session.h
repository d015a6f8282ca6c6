#pragma once
#include "app/shared_value.h"
#include "bridge/phone.h"
#include "device/app_record.h"
#include "device/device_mode.h"
#include "device/device_states.h"
#include "device/rack_phone_facts.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

// One listed phone, from the poll that lists it in the state "device" until the poll that no
// longer does. Everything read from that phone is kept here and nowhere else: a read that ends
// after its phone left or after the window switched to another phone lands in this session and
// is simply not shown. The facts are written by worker tasks and read from any thread; the
// session itself is made and ended by the device poll (PhoneSessions).
class PhoneSession : public QObject {
    Q_OBJECT
public:
    explicit PhoneSession(const ListedEntry& entry);
    ~PhoneSession() override;

    // The name the program knows the phone by now (device_listing.h): a second phone with its
    // serial arriving or leaving renames it without a new connection.
    QString name() const;
    // Its listing entry as last listed (port, transport id).
    ListedEntry entry() const;
    // A handle for one operation on this phone, with a stop mark of its own (bridge/phone.h).
    Phone phone() const { return Phone(name()); }
    // Whether the phone has left the listing (or is no longer in the state "device").
    bool ended() const { return ended_; }

    // ---- facts read from this phone (any thread) ---------------------------------------------
    std::atomic<bool> is_device_owner{false};
    std::atomic<bool> brenvo_installed{false};
    SharedValue<QString> brenvo_flavor;
    SharedValue<DeviceMode> device_mode{DeviceMode::Unknown};
    // getprop's model, brand, release and SDK level, and "brenvo_version" (empty: no launcher).
    SharedValue<QMap<QString, QString>> device_info;
    // The package of an app other than the launcher that owns the phone (empty: none).
    SharedValue<QString> other_device_owner;
    // Until its install state and mode are read: the Setup page offers no install card meanwhile.
    std::atomic<bool> install_state_pending{false};
    // The home app the last detection found (the Security page's "Disable"); empty when none.
    SharedValue<QString> detected_launcher;
    // The Apps page's list, as its last load read it.
    SharedValue<QList<AppRecord>> installed_apps;
    // What a list of phones (the rack) shows of it; absent until read.
    SharedValue<std::optional<RackPhoneFacts>> rack_facts;

    // Tells the watchers that a fact changed (any thread; delivered on the session's thread).
    void tell_facts_changed() { emit facts_changed(); }

    // ---- the one provisioning run -------------------------------------------------------------
    // Two runs on one phone interleave their commands (a device-owner build installed while the
    // other run makes the launcher home, the program then believing the wrong mode): an install
    // wizard, a rack row or a recipe holds the claim while it may still send a command. Null
    // when another run holds it; the phone is free once the last copy is dropped (any thread,
    // also after the session is gone).
    std::shared_ptr<void> claim();
    bool provisioning() const { return claimed_->load(); }
    // The line a refused operation shows and logs.
    static QString provisioning_refusal(const QString& serial);

Q_SIGNALS:
    void facts_changed();
    // The phone left: nothing more is read from it into this session.
    void left();

private:
    friend class PhoneSessions;
    void rename(const ListedEntry& entry);
    void end();

    mutable std::mutex mutex_;
    ListedEntry entry_;
    std::atomic<bool> ended_{false};
    // Shared with the claims, which may be dropped on a worker after the session is gone.
    std::shared_ptr<std::atomic<bool>> claimed_ = std::make_shared<std::atomic<bool>>(false);
};
