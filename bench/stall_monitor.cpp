#include "stall_monitor.h"

#include <QEventLoop>
#include <QFile>
#include <chrono>
#include <sys/resource.h>
#include <unistd.h>

namespace {
qint64 now_ns()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The command line of a child started by thread `tid` of this process, or empty.
QString child_of_thread(int tid)
{
    const QByteArray children = read_file(QStringLiteral("/proc/self/task/%1/children").arg(tid)).trimmed();
    if (children.isEmpty())
        return {};
    const QByteArray pid = children.split(' ').first();
    QByteArray cmd = read_file(QStringLiteral("/proc/%1/cmdline").arg(QString::fromLatin1(pid)));
    cmd.replace('\0', ' ');
    return QString::fromLocal8Bit(cmd.trimmed());
}
} // namespace

StallMonitor::StallMonitor() : ui_tid_(int(gettid()))
{
    last_beat_ns_ = now_ns();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { beat(); });
    timer_.start(1);
    watchdog_ = std::thread([this] { watch(); });
}

StallMonitor::~StallMonitor()
{
    stop_ = true;
    watchdog_.join();
}

void StallMonitor::reset()
{
    last_beat_ns_ = now_ns();
    std::lock_guard lock(mutex_);
    child_command_.clear();
    longest_ms_ = longest_command_ms_ = 0;
    longest_command_.clear();
}

double StallMonitor::cpu_ms_per_beat(int ms)
{
    const auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
    };
    const double before = cpu();
    long beats = 0;
    {
        StallMonitor idle;
        QEventLoop wait;
        QTimer::singleShot(ms, &wait, &QEventLoop::quit);
        wait.exec();
        beats = idle.beats();
    }
    return beats > 0 ? (cpu() - before) / double(beats) : 0;
}

void StallMonitor::beat()
{
    ++beats_;
    const qint64 now = now_ns();
    const double gap = (now - last_beat_ns_.exchange(now)) / 1e6;
    std::lock_guard lock(mutex_);
    if (child_command_.isEmpty()) {
        longest_ms_ = std::max(longest_ms_, gap);
    } else if (gap > longest_command_ms_) {
        longest_command_ms_ = gap;
        longest_command_ = child_command_;
    }
    child_command_.clear();
}

void StallMonitor::watch()
{
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (now_ns() - last_beat_ns_ < 5'000'000)
            continue;
        const QString child = child_of_thread(ui_tid_);
        if (child.isEmpty())
            continue;
        std::lock_guard lock(mutex_);
        child_command_ = child;
    }
}

bool run_until(const std::function<bool()>& cond, int limit_ms)
{
    QEventLoop loop;
    QTimer check;
    bool held = cond();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if ((held = cond()))
            loop.quit();
    });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    check.start(10);
    if (!held)
        loop.exec();
    return held;
}
