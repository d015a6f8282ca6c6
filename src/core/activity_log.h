#pragma once
#include "app/log_file.h"
#include "app/log_level.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

// The activity log: every entry with the moment it was made, for the log window, the status
// bar and the saved file. Any thread: an entry is recorded at once and announced by
// `entry_added`, which the window takes queued on the UI thread in the order the entries were
// made.
class ActivityLog : public QObject {
    Q_OBJECT
public:
    ActivityLog();

    void add(const QString& message, LogLevel level = LogLevel::Info);
    std::vector<std::pair<QString, LogLevel>> snapshot() const;
    // Every entry with the time it was made.
    std::vector<LogEntry> records() const;

    // The window's side: one announced entry was shown. `for_each_shown` runs `fn` for the
    // entries shown so far, under the log's lock, so a log window opened now replays each
    // entry once: no entry is added meanwhile, and an entry whose announcement is still on its
    // way is left to it.
    void mark_shown();
    void for_each_shown(const std::function<void(const LogEntry&)>& fn) const;

Q_SIGNALS:
    void entry_added(const QString& message, LogLevel level);

private:
    mutable std::mutex mutex_;
    // A deque: a long log grows without moving what it holds under the lock.
    std::deque<LogEntry> entries_;
    // Entries announced whose showing has not run yet: raised under the lock by `add`, lowered
    // by the UI thread without it, so the UI thread never waits for a worker that holds the lock
    // (a worker preempted there on a busy machine held the window for tens of milliseconds).
    std::atomic<size_t> unshown_{0};
};
