/*
 * Matches each listing against the sessions already open, so that a phone keeps its session and
 * its facts for as long as its connection lasts. update() and open() both go through
 * open_locked(), which renames a matching session or appends a new one. The mutex guards the list
 * and the current choice. It is taken before a session's own mutex, and a session never takes it
 * in return.
 */
#include "device/phone_sessions.h"

#include <QThread>

namespace {
// Transport ids win over serials when both entries have one: the serial "A1" on transport 5 and
// later on transport 7 is two entries, while a changed serial on transport 5 is still one.
bool same_entry(const ListedEntry& a, const ListedEntry& b)
{
    if (!a.transport_id.isEmpty() && !b.transport_id.isEmpty())
        return a.transport_id == b.transport_id;
    return a.serial == b.serial;
}

// Worker tasks may drop the last hold on a session; a QObject goes on its own thread.
void drop_session(PhoneSession* session)
{
    if (session->thread() == QThread::currentThread())
        delete session;
    else
        session->deleteLater();
}
} // namespace

PhoneSessions::~PhoneSessions() = default;

PhoneSessions::Session PhoneSessions::open_locked(const ListedEntry& entry)
{
    // The caller must hold mutex_, since the search and the append have to be one step; otherwise
    // two threads could open two sessions for one phone.
    for (const Session& s : std::as_const(sessions_))
        if (same_entry(s->entry(), entry)) {
            s->rename(entry);
            return s;
        }
    Session s(new PhoneSession(entry), drop_session);
    // Made on whatever thread listed it; its signals are watched from the window's thread.
    if (thread() != QThread::currentThread())
        s->moveToThread(thread());
    sessions_.append(s);
    return s;
}

void PhoneSessions::update(const QList<ListedEntry>& listed)
{
    QList<Session> ended;
    QList<Session> opened_now;
    {
        std::lock_guard lock(mutex_);
        QList<Session> kept;
        for (const ListedEntry& e : listed) {
            if (e.state != QLatin1String("device"))
                continue;
            // open_locked() grows the list only when nothing matched, so a larger size means a new
            // session and an equal one means a rename.
            const qsizetype before = sessions_.size();
            Session s = open_locked(e);
            if (sessions_.size() > before)
                opened_now << s;
            kept << s;
        }
        for (const Session& s : std::as_const(sessions_))
            if (!kept.contains(s))
                ended << s;
        // Filtered from the old list instead of taken from the listing: with sessions A, B and a
        // listing B, A the order stays A, B.
        QList<Session> in_order;
        for (const Session& s : std::as_const(sessions_))
            if (kept.contains(s))
                in_order << s;
        sessions_ = in_order;
    }
    // Signals go out after the lock is released, because a directly connected slot may call find()
    // or all(), which would deadlock on this mutex.
    for (const Session& s : ended)
        s->end();
    for (const Session& s : opened_now)
        emit opened(s.get());
}

PhoneSessions::Session PhoneSessions::open(const ListedEntry& entry)
{
    Session s;
    bool fresh = false;
    {
        std::lock_guard lock(mutex_);
        const qsizetype before = sessions_.size();
        s = open_locked(entry);
        fresh = sessions_.size() > before;
    }
    if (fresh)
        emit opened(s.get());
    return s;
}

PhoneSessions::Session PhoneSessions::find(const QString& name) const
{
    std::lock_guard lock(mutex_);
    for (const Session& s : sessions_)
        if (s->name() == name)
            return s;
    return nullptr;
}

QList<PhoneSessions::Session> PhoneSessions::all() const
{
    std::lock_guard lock(mutex_);
    return sessions_;
}

PhoneSessions::Session PhoneSessions::current() const
{
    std::lock_guard lock(mutex_);
    return current_;
}

PhoneSessions::Session PhoneSessions::set_current(const QString& name)
{
    std::lock_guard lock(mutex_);
    if (name.isEmpty()) {
        current_.reset();
        return nullptr;
    }
    for (const Session& s : std::as_const(sessions_))
        if (s->name() == name) {
            current_ = s;
            return s;
        }
    return nullptr;
}

std::shared_ptr<void> PhoneSessions::claim(const QString& name)
{
    if (const Session s = find(name))
        return s->claim();
    // Any non-null pointer will do here, as null is kept for "another run holds the phone".
    return std::make_shared<bool>(false);
}

bool PhoneSessions::provisioning(const QString& name) const
{
    const Session s = find(name);
    return s && s->provisioning();
}
