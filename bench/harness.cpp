#include "harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace bench {
namespace {
bool g_failed = false; // a guard was exceeded or a display could not be had

// One clock for every measurement of a run.
qint64 now_ns()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed();
}

QString proc_file(qint64 pid, const char* name)
{
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLatin1(f.readAll());
}
} // namespace

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void report(const QString& name, double figure, double anchor, const QString& unit, const QString& note,
            double guard_ratio)
{
    const QString ratio = anchor > 0 ? QString::number(figure / anchor, 'f', 2) : QStringLiteral("-");
    QString full_note = note;
    bool over = false;
    if (guard_ratio > 0) {
        full_note += QStringLiteral("; guard ratio <= %1").arg(guard_ratio);
        // A missing anchor is no measurement: it fails the guard rather than passing it.
        over = !(anchor > 0) || figure / anchor > guard_ratio;
    }
    const QString line = QStringLiteral("%1  %2 %3  anchor %4 %3  ratio %5  (%6)%7")
                             .arg(name.leftJustified(26))
                             .arg(figure, 8, 'f', 2)
                             .arg(unit)
                             .arg(anchor, 8, 'f', 2)
                             .arg(ratio, 5)
                             .arg(full_note, over ? QStringLiteral("  OVER GUARD") : QString());
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
    if (over)
        g_failed = true;
}

int exit_code() { return g_failed ? 1 : 0; }

QString demo_program() { return QStringLiteral(BRENVO_BENCH_DEMO); }
QString anchor_program() { return QStringLiteral(BRENVO_BENCH_ANCHOR); }

FreshPhone::FreshPhone()
{
    QProcess make;
    make.start(QStringLiteral("sh"), {QStringLiteral(BRENVO_SIM_PHONE_DIR "/make_phone.sh"), dir_.path(),
                                      QStringLiteral("demo")});
    ok_ = make.waitForFinished(60000) && make.exitCode() == 0;
}

QProcessEnvironment FreshPhone::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRENVO_SIM_STATE"), dir_.path());
    env.insert(QStringLiteral("PATH"), QStringLiteral(BRENVO_SIM_PHONE_DIR ":") + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    return env;
}

std::unique_ptr<Display> Display::x_server()
{
    std::unique_ptr<Display> d(new Display);
    d->server_ = std::make_unique<QProcess>();
    // -displayfd: the server picks a free display number and writes it to standard output.
    d->server_->setStandardErrorFile(QProcess::nullDevice());
    d->server_->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1920x1080x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    // Generous, and not given up on after one quiet second: on a loaded machine the server has
    // taken several seconds to come up.
    while (!out.contains('\n') && waited.elapsed() < 60000 && d->server_->state() != QProcess::NotRunning) {
        d->server_->waitForReadyRead(1000);
        out += d->server_->readAllStandardOutput();
    }
    bool ok = false;
    const int number = QString::fromLatin1(out).trimmed().toInt(&ok);
    if (ok) {
        d->display_ = QStringLiteral(":%1").arg(number);
    } else {
        d->server_->kill();
        d->server_->waitForFinished(5000);
        d->server_.reset();
    }
    return d;
}

std::unique_ptr<Display> Display::offscreen()
{
    return std::unique_ptr<Display>(new Display);
}

Display::~Display()
{
    if (server_ && server_->state() != QProcess::NotRunning) {
        server_->terminate();
        if (!server_->waitForFinished(5000))
            server_->kill();
        server_->waitForFinished(5000);
    }
}

QProcessEnvironment Display::apply(QProcessEnvironment env) const
{
    if (is_x()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display_);
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    return env;
}

std::vector<std::unique_ptr<Display>> displays()
{
    std::vector<std::unique_ptr<Display>> list;
    if (std::unique_ptr<Display> x = Display::x_server(); x->is_x()) {
        list.push_back(std::move(x));
    } else if (!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        // The guards are stated for the X display: without it the run proves nothing.
        std::fprintf(stderr, "Xvfb is installed but did not start: no X display lines\n");
        g_failed = true;
    } else {
        std::printf("(no Xvfb here: the window benchmarks run offscreen only)\n");
    }
    list.push_back(Display::offscreen());
    return list;
}

int FreshPhone::call_count() const
{
    QFile f(dir_.path() + QStringLiteral("/calls.log"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count('\n'));
}

WindowRun::WindowRun(const QString& program, const QProcessEnvironment& env)
{
    // The window before this one is still being taken down for a while after it was killed (the
    // kernel freeing its memory, the X server dropping its windows): started at once, this run
    // would pay for it. Runs alternate, so without this pause the anchor paid for the program.
    sleep_ms(500);
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardErrorFile(err_dir_.isValid() ? err_dir_.filePath(QStringLiteral("stderr"))
                                                     : QProcess::nullDevice());
    started_ns_ = now_ns();
    process_.start(program, {});
}

WindowRun::~WindowRun()
{
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

double WindowRun::wait_shown(int limit_ms)
{
    QElapsedTimer limit;
    limit.start();
    while (!out_.contains("shown\n")) {
        const int left = limit_ms - int(limit.elapsed());
        if (left <= 0 || !process_.waitForReadyRead(left))
            return -1;
        out_ += process_.readAllStandardOutput();
    }
    return (now_ns() - started_ns_) / 1e6;
}

QProcessEnvironment with_startup_steps(QProcessEnvironment env)
{
    const QString rules = env.value(QStringLiteral("QT_LOGGING_RULES"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"),
               (rules.isEmpty() ? QString() : rules + QLatin1Char(';')) + QStringLiteral("brenvo.startup.debug=true"));
    return env;
}

std::vector<Step> WindowRun::steps() const
{
    // "start-up step: NAME 12.34 ms" (the name may hold spaces) and "first frame: 12.34 ms".
    std::vector<Step> list;
    QFile err(err_dir_.filePath(QStringLiteral("stderr")));
    const QString logged = err.open(QIODevice::ReadOnly) ? QString::fromUtf8(err.readAll()) : QString();
    const QString marker = QStringLiteral("start-up step: ");
    for (const QString& line : logged.split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(marker);
        if (at < 0 || !line.endsWith(QLatin1String(" ms")))
            continue;
        const QString rest = line.mid(at + marker.size()).chopped(3);
        const qsizetype space = rest.lastIndexOf(QLatin1Char(' '));
        list.push_back({rest.left(space), rest.mid(space + 1).toDouble()});
    }
    for (const QString& line : QString::fromLatin1(out_).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("first frame: ")) && line.endsWith(QLatin1String(" ms")))
            list.push_back({QStringLiteral("first frame"), line.mid(13).chopped(3).toDouble()});
    }
    return list;
}

double WindowRun::peak_rss_mib() const
{
    for (const QString& line : proc_file(pid(), "status").split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("VmHWM:")))
            return line.mid(6).trimmed().section(QLatin1Char(' '), 0, 0).toDouble() / 1024.0;
    }
    return 0;
}

double WindowRun::cpu_seconds() const
{
    // Fields after the command name (which may hold spaces): utime and stime are 14th and 15th.
    const QString stat = proc_file(pid(), "stat");
    const QStringList f = stat.mid(stat.lastIndexOf(QLatin1Char(')')) + 2).split(QLatin1Char(' '));
    if (f.size() < 13)
        return 0;
    return (f[11].toDouble() + f[12].toDouble()) / double(sysconf(_SC_CLK_TCK));
}

void sleep_ms(int ms) { QThread::msleep(ms); }

} // namespace bench
