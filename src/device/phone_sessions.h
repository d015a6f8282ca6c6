#pragma once
#include "device/device_states.h"
#include "device/phone_session.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>

// The sessions of the phones listed now, one per entry in the state "device", and which one is
// the phone the window works with. Built once at start and handed to the device poll and to
// what shows or works on phones; safe from any thread. A session goes from this set when its
// entry leaves, and lives on only while a task still holds it.
class PhoneSessions : public QObject {
    Q_OBJECT
public:
    using Session = std::shared_ptr<PhoneSession>;

    PhoneSessions() = default;
    ~PhoneSessions() override;

    // A listing's entries: a session opened for each new entry in the state "device", one whose
    // connection stays renamed to its entry's name now, and the others ended (their left()
    // signal sent). An entry is the same while its transport id is (by serial when the listing
    // names no transport): a phone plugged in again is a new session.
    void update(const QList<ListedEntry>& listed);
    // The session of `entry` (opened unless there is one for it already), as a poll would open it.
    Session open(const ListedEntry& entry);

    // The session listed under `name`; null when none is.
    Session find(const QString& name) const;
    // Every session, in the order their phones were first listed.
    QList<Session> all() const;

    // The phone the window works with: null when none.
    Session current() const;
    // Makes the session listed under `name` the current one (empty `name`: none) and returns it;
    // null and no change when no session has that name.
    Session set_current(const QString& name);

    // The provisioning claim on the phone named `name` (PhoneSession::claim). A phone no longer
    // listed gets a claim that holds nothing: its run stops at its first command anyway.
    std::shared_ptr<void> claim(const QString& name);
    // Whether a provisioning run holds the phone named `name`.
    bool provisioning(const QString& name) const;

Q_SIGNALS:
    // Sent on the thread that listed the phone.
    void opened(PhoneSession* session);

private:
    Session open_locked(const ListedEntry& entry);

    mutable std::mutex mutex_;
    QList<Session> sessions_;
    Session current_;
};
