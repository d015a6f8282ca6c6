#pragma once
// Watches the UI thread's event loop: a 1 ms timer beats on it, and the longest gap between two
// beats is the longest time the loop was held. A watchdog thread looks, while the loop is held,
// whether the UI thread itself has a child process running (a bridge command run on the UI
// thread); such stalls are kept apart with the command that caused them.
//
// A gap is not all the program's. On a machine whose cores are busy (the simulated phones' shell
// processes) the UI thread, ready to run, waits for a core: the kernel counts that wait per
// thread (the second field of /proc/thread-self/schedstat). And a loop with nothing to do sleeps
// in its poll; on this virtual machine a sleep asked for 5 ms ends up to ~105 ms later under load,
// in an empty loop as much as in the program's. `longest_own_ms` is the longest gap less both:
// the time the UI thread was working or blocked on something of its own. The poll is timed by
// wrapping GLib's poll function of the default main context, the one Qt's dispatcher runs the
// UI thread's loop on.
//
// With GLib the monitor can also do without the beat (`beat_ms` 0): the loop's iterations are
// timed between the poll's return and its next call, so the monitor wakes the UI thread never
// and a CPU figure taken meanwhile carries none of its beats. `longest_ms` is then the longest
// iteration and `longest_own_ms` that less the waits for a core in it.
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class StallMonitor : public QObject {
public:
    // `beat_ms`: the timer's period, the resolution of the figures; 0 for no beat (GLib only:
    // the iterations of the loop are timed instead).
    explicit StallMonitor(int beat_ms = 1);
    ~StallMonitor() override;
    void reset();
    // Stops the beat and the watchdog; the figures stay.
    void stop();
    double longest_ms() const { return longest_ms_; }
    // The longest gap less the time the UI thread waited for a core in it; -1 where the kernel
    // does not count that wait.
    double longest_own_ms() const { return schedstat_fd_ >= 0 ? longest_own_ms_ : -1; }
    double longest_command_ms() const { return longest_command_ms_; }
    QString longest_command() const { return longest_command_; }
    // CPU of this process since the monitor started that is not the program's work: the
    // watchdog's, the beats', and the UI thread's in its loop's polls that ended on their
    // time-out (the kernel's cost of putting it to sleep and waking it for a timer: the beat's,
    // the harness's waits'). A poll woken by a worker's event counts as the program's. Exact,
    // from the threads' own clocks; the poll part needs GLib.
    double overhead_cpu_ms() const;

    // The poll wrapper's news (UI thread): an iteration of the loop took `ns`, of which the UI
    // thread waited `wait_ns` for a core.
    void iteration(qint64 ns, qint64 wait_ns);

private:
    void beat();
    void beat_gap();
    void watch();
    // Nanoseconds the UI thread has waited for a core so far (0 when unknown).
    qint64 queue_wait_ns() const;

    QTimer timer_;
    int ui_tid_ = 0;
    std::atomic<qint64> last_beat_ns_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QString child_command_; // guarded by mutex_: a UI-thread child seen since the last beat
    int schedstat_fd_ = -1;
    qint64 last_wait_ns_ = 0;
    qint64 last_poll_ns_ = 0;
    qint64 last_poll_wait_ns_ = 0;
    void* previous_poll_ = nullptr;
    qint64 start_poll_cpu_ns_ = 0;
    qint64 beat_cpu_ns_ = 0;
    double longest_ms_ = 0;
    double longest_own_ms_ = 0;
    std::atomic<qint64> watchdog_cpu_ns_{0};
    int beat_ms_ = 1;
    double longest_command_ms_ = 0;
    QString longest_command_;
    std::thread watchdog_;
};

// Runs the event loop itself (no polling sleeps of our own) until `cond` holds or `limit_ms`
// passes, looking every `period_ms`; whether it held.
bool run_until(const std::function<bool()>& cond, int limit_ms, int period_ms = 10);
