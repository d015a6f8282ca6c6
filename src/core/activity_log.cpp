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
    // Appending and announcing under one lock keeps the list and the queued announcements in
    // the same order.
    std::lock_guard lock(mutex_);
    entries_.push_back({message, level, QDateTime::currentDateTime()});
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
    return entries_;
}

void ActivityLog::mark_shown()
{
    std::lock_guard lock(mutex_);
    if (unshown_ > 0)
        --unshown_;
}

void ActivityLog::for_each_shown(const std::function<void(const LogEntry&)>& fn) const
{
    std::lock_guard lock(mutex_);
    const size_t shown = entries_.size() - unshown_;
    for (size_t i = 0; i < shown; ++i)
        fn(entries_[i]);
}
