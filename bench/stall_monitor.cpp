#include "stall_monitor.h"

#include <QEventLoop>
#include <QFile>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef BENCH_HAVE_GLIB
#include <glib.h>
#endif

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
qint64 thread_cpu_ns()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// The poll of the monitored loop, timed (UI thread only: set on the default main context).
int g_schedstat_fd = -1;
// The monitor without a beat, told of each iteration; whether the UI thread is in its poll, and
// when it left it last (read by the watchdog).
StallMonitor* g_iterations = nullptr;
std::atomic<bool> g_in_poll{false};
std::atomic<qint64> g_poll_exit_ns{0};
qint64 g_exit_wait_ns = 0;
qint64 g_poll_ns = 0;
qint64 g_poll_wait_ns = 0;
qint64 g_poll_cpu_ns = 0;

qint64 read_queue_wait_ns(int fd)
{
    if (fd < 0)
        return 0;
    // "time on a core, time waiting for one, time slices", in nanoseconds.
    char buf[128];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n <= 0)
        return 0;
    buf[n] = 0;
    char* end = nullptr;
    std::strtoll(buf, &end, 10);
    return std::strtoll(end, nullptr, 10);
}

#ifdef BENCH_HAVE_GLIB
GPollFunc g_previous_poll = nullptr;

gint timed_poll(GPollFD* fds, guint nfds, gint timeout)
{
    const qint64 cpu_before = thread_cpu_ns();
    const qint64 start = now_ns();
    const qint64 wait_before = read_queue_wait_ns(g_schedstat_fd);
    if (g_iterations && g_poll_exit_ns > 0)
        g_iterations->iteration(start - g_poll_exit_ns, wait_before - g_exit_wait_ns);
    g_in_poll = true;
    const gint r = g_previous_poll(fds, nfds, timeout);
    g_in_poll = false;
    const qint64 wait_after = read_queue_wait_ns(g_schedstat_fd);
    const qint64 end = now_ns();
    g_poll_wait_ns += wait_after - wait_before;
    g_poll_ns += end - start;
    g_exit_wait_ns = wait_after;
    g_poll_exit_ns = end;
    // Only a poll that ended on its time-out counts as the monitor's and the harness's (their
    // timers); one woken by a file (a worker's posted event, a child's output) is the program's.
    if (r == 0)
        g_poll_cpu_ns += thread_cpu_ns() - cpu_before;
    return r;
}
#endif
} // namespace

double StallMonitor::overhead_cpu_ms() const
{
    return (watchdog_cpu_ns_ + beat_cpu_ns_ + (g_poll_cpu_ns - start_poll_cpu_ns_)) / 1e6;
}

StallMonitor::StallMonitor(int beat_ms) : ui_tid_(int(gettid())), beat_ms_(std::max(0, beat_ms))
{
    // Opened on the UI thread: thread-self is the UI thread for as long as the file is open.
    schedstat_fd_ = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
#ifdef BENCH_HAVE_GLIB
    if (GMainContext* ui = g_main_context_default(); ui && g_previous_poll == nullptr) {
        g_previous_poll = g_main_context_get_poll_func(ui);
        previous_poll_ = reinterpret_cast<void*>(g_previous_poll);
        g_schedstat_fd = schedstat_fd_;
        g_main_context_set_poll_func(ui, timed_poll);
        if (beat_ms_ == 0) {
            g_poll_exit_ns = 0;
            g_iterations = this;
        }
    }
#endif
    if (beat_ms_ == 0 && !g_iterations)
        beat_ms_ = 1; // no GLib: the beat it is
    last_wait_ns_ = queue_wait_ns();
    last_poll_ns_ = g_poll_ns;
    last_poll_wait_ns_ = g_poll_wait_ns;
    start_poll_cpu_ns_ = g_poll_cpu_ns;
    last_beat_ns_ = now_ns();
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { beat(); });
    if (beat_ms_ > 0)
        timer_.start(beat_ms_);
    watchdog_ = std::thread([this] { watch(); });
}

StallMonitor::~StallMonitor()
{
    stop();
#ifdef BENCH_HAVE_GLIB
    if (previous_poll_) {
        g_main_context_set_poll_func(g_main_context_default(), g_previous_poll);
        g_previous_poll = nullptr;
        g_iterations = nullptr;
        g_schedstat_fd = -1;
    }
#endif
    if (schedstat_fd_ >= 0)
        ::close(schedstat_fd_);
}

void StallMonitor::stop()
{
    timer_.stop();
    stop_ = true;
    if (watchdog_.joinable())
        watchdog_.join();
}

qint64 StallMonitor::queue_wait_ns() const
{
    return read_queue_wait_ns(schedstat_fd_);
}

void StallMonitor::reset()
{
    last_wait_ns_ = queue_wait_ns();
    last_poll_ns_ = g_poll_ns;
    last_poll_wait_ns_ = g_poll_wait_ns;
    last_beat_ns_ = now_ns();
    std::lock_guard lock(mutex_);
    child_command_.clear();
    longest_ms_ = longest_own_ms_ = longest_command_ms_ = 0;
    longest_command_.clear();
}

void StallMonitor::iteration(qint64 ns, qint64 wait_ns)
{
    std::lock_guard lock(mutex_);
    const double ms = ns / 1e6;
    if (child_command_.isEmpty()) {
        longest_ms_ = std::max(longest_ms_, ms);
        longest_own_ms_ = std::max(longest_own_ms_, (ns - std::max<qint64>(0, wait_ns)) / 1e6);
    } else if (ms > longest_command_ms_) {
        longest_command_ms_ = ms;
        longest_command_ = child_command_;
    }
    child_command_.clear();
}

void StallMonitor::beat()
{
    const qint64 cpu_before = thread_cpu_ns();
    beat_gap();
    beat_cpu_ns_ += thread_cpu_ns() - cpu_before;
}

void StallMonitor::beat_gap()
{
    const qint64 now = now_ns();
    const double gap = (now - last_beat_ns_.exchange(now)) / 1e6;
    // Less the sleeps in the poll, and the waits for a core outside them.
    const qint64 wait = queue_wait_ns();
    const qint64 slept = g_poll_ns - std::exchange(last_poll_ns_, g_poll_ns);
    const qint64 slept_wait = g_poll_wait_ns - std::exchange(last_poll_wait_ns_, g_poll_wait_ns);
    const qint64 waited = wait - std::exchange(last_wait_ns_, wait);
    const double own = gap - (slept + std::max<qint64>(0, waited - slept_wait)) / 1e6;
    std::lock_guard lock(mutex_);
    if (child_command_.isEmpty()) {
        longest_ms_ = std::max(longest_ms_, gap);
        longest_own_ms_ = std::max(longest_own_ms_, own);
    } else if (gap > longest_command_ms_) {
        longest_command_ms_ = gap;
        longest_command_ = child_command_;
    }
    child_command_.clear();
}

void StallMonitor::watch()
{
    const auto own_cpu = [this] { watchdog_cpu_ns_ = thread_cpu_ns(); };
    while (!stop_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(beat_ms_ > 0 ? beat_ms_ : 5));
        own_cpu();
        if (stop_)
            break;
        // Held: a beat 4 ms late, or (without a beat) 5 ms out of the poll.
        const bool held = beat_ms_ > 0 ? now_ns() - last_beat_ns_ >= (qint64(beat_ms_) + 4) * 1'000'000
                                       : !g_in_poll && g_poll_exit_ns > 0 && now_ns() - g_poll_exit_ns >= 5'000'000;
        if (!held)
            continue;
        const QString child = child_of_thread(ui_tid_);
        if (child.isEmpty())
            continue;
        std::lock_guard lock(mutex_);
        child_command_ = child;
    }
}

bool run_until(const std::function<bool()>& cond, int limit_ms, int period_ms)
{
    QEventLoop loop;
    QTimer check;
    bool held = cond();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if ((held = cond()))
            loop.quit();
    });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    check.start(period_ms);
    if (!held)
        loop.exec();
    return held;
}
