#include "core/activity_log.h"

#include <QDateTime>
#include <QMetaType>

ActivityLog::ActivityLog()
{
    // Announcements cross threads queued: the level travels as a registered type.
    qRegisterMetaType<LogLevel>("LogLevel");
}

void ActivityLog::add(const QString& message, LogLevel level)
{
    // The clock is read before the lock: the lock is held only for the append and the
    // announcement, which stay together so the list and the queued announcements keep one order.
    LogEntry entry{message, level, QDateTime::currentDateTime()};
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
    ++unshown_;
    emit entry_added(message, level);
}

std::vector<std::pair<QString, LogLevel>> ActivityLog::snapshot() const
{
    std::lock_guard lock(mutex_);
    std::vector<std::pair<QString, LogLevel>> out;
    out.reserve(entries_.size());
    for (const LogEntry& e : entries_)
        out.emplace_back(e.message, e.level);
    return out;
}

std::vector<LogEntry> ActivityLog::records() const
{
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

void ActivityLog::mark_shown()
{
    // Only the UI thread lowers the count, and `add` raised it before the announcement left.
    size_t n = unshown_.load();
    while (n > 0 && !unshown_.compare_exchange_weak(n, n - 1)) {
    }
}

void ActivityLog::for_each_shown(const std::function<void(const LogEntry&)>& fn) const
{
    std::lock_guard lock(mutex_);
    const size_t shown = entries_.size() - unshown_;
    for (size_t i = 0; i < shown; ++i)
        fn(entries_[i]);
}
