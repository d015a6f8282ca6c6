#pragma once
// The benchmark harness: medians, the one-line report, and launching a window program (the demo
// or the bare anchor window) the way a user starts it, timed to the first frame it paints.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace bench {

double median(std::vector<double> values);

// "name   figure X unit   anchor Y unit   ratio Z   (note)". A zero anchor prints no ratio.
// `scripts/run-benches.sh` counts a bench that printed no such line as failed.
// With a guard (> 0), the note ends in "guard ratio <= G"; a ratio above it is marked on the
// line ("OVER GUARD") and makes exit_code() 1, so the line is printed and the run still fails.
void report(const QString& name, double figure, double anchor, const QString& unit, const QString& note,
            double guard_ratio = 0);
// What main() returns after its reports: 1 when a guarded ratio was over its guard or the X
// display could not be started where Xvfb is installed, else 0.
int exit_code();

// The bench-only builds of the two windows; both write "shown" once their first frame is painted.
QString demo_program();
QString anchor_program();

// A fresh simulated phone ("demo" profile) in a folder of its own, and the environment that
// puts it behind `adb` for a child process.
class FreshPhone {
public:
    FreshPhone();
    bool ok() const { return ok_; }
    QString state_dir() const { return dir_.path(); }
    QProcessEnvironment environment() const;
    int call_count() const; // adb calls the phone has answered so far

private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

// Where the window programs draw. A user's desktop is an X display; the benchmarks that start
// windows measure on a private X server (Xvfb) when the machine has one, and also offscreen
// (no display server at all: the program's own cost with the least around it).
class Display {
public:
    // Starts a private Xvfb; is_x() is false (and nothing runs) when Xvfb could not be started.
    static std::unique_ptr<Display> x_server();
    static std::unique_ptr<Display> offscreen();
    ~Display();
    bool is_x() const { return !display_.isEmpty(); }
    QString name() const { return is_x() ? QStringLiteral("X display") : QStringLiteral("offscreen"); }
    // `env` with this display (or the offscreen platform) chosen.
    QProcessEnvironment apply(QProcessEnvironment env) const;

private:
    Display() = default;
    std::unique_ptr<QProcess> server_;
    QString display_; // ":N"
};

// The displays to measure on: the private X display first when there is one, then offscreen.
// Xvfb installed but not starting counts as a failed run (exit_code()).
std::vector<std::unique_ptr<Display>> displays();

// `env` with the program's start-up step timing switched on (app/startup_steps.h).
QProcessEnvironment with_startup_steps(QProcessEnvironment env);

// A named part of a start-up and its milliseconds.
struct Step {
    QString name;
    double ms = 0;
};

// One started window program. It starts half a second after it is made, once the machine has
// settled from the run before; the clock starts just before the process is started.
class WindowRun {
public:
    WindowRun(const QString& program, const QProcessEnvironment& env);
    ~WindowRun();
    // Milliseconds from start to "shown"; negative when it did not show within `limit_ms`.
    double wait_shown(int limit_ms = 30000);
    qint64 pid() const { return process_.processId(); }
    // Peak resident memory so far, in MiB (VmHWM).
    double peak_rss_mib() const;
    // User plus system CPU seconds of the process itself (its threads, not its children).
    double cpu_seconds() const;
    // After wait_shown: the steps the program logged (with_startup_steps), in order, and last
    // "first frame" (from its window's Show event to the end of the first paint).
    std::vector<Step> steps() const;

private:
    QProcess process_;
    QTemporaryDir err_dir_; // the program's standard error, where its step lines go
    QByteArray out_;        // its standard output up to "shown"
    qint64 started_ns_ = 0;
};

// Sleeps the calling (bench) thread.
void sleep_ms(int ms);

} // namespace bench
