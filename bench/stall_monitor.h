#pragma once
// Watches the UI thread's event loop: a 1 ms timer beats on it, and the longest gap between two
// beats is the longest time the loop was held. A watchdog thread looks, while the loop is held,
// whether the UI thread itself has a child process running (a bridge command run on the UI
// thread); such stalls are kept apart with the command that caused them.
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

class StallMonitor : public QObject {
public:
    StallMonitor();
    ~StallMonitor() override;
    void reset();
    double longest_ms() const { return longest_ms_; }
    double longest_command_ms() const { return longest_command_ms_; }
    QString longest_command() const { return longest_command_; }
    // How often the timer beat so far.
    long beats() const { return beats_; }
    // The monitor's own CPU per beat (its timer's wake-ups and its watchdog's), measured on the
    // idle event loop for `ms`: what a CPU figure taken while it watches carries of the monitor.
    static double cpu_ms_per_beat(int ms = 1000);

private:
    void beat();
    void watch();

    QTimer timer_;
    int ui_tid_ = 0;
    std::atomic<qint64> last_beat_ns_{0};
    long beats_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QString child_command_; // guarded by mutex_: a UI-thread child seen since the last beat
    double longest_ms_ = 0;
    double longest_command_ms_ = 0;
    QString longest_command_;
    std::thread watchdog_;
};

// Runs the event loop itself (no polling sleeps of our own) until `cond` holds or `limit_ms`
// passes; whether it held.
bool run_until(const std::function<bool()>& cond, int limit_ms);
