#include "harness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace bench {
namespace {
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

void report(const QString& name, double figure, double anchor, const QString& unit, const QString& note)
{
    const QString ratio = anchor > 0 ? QString::number(figure / anchor, 'f', 2) : QStringLiteral("-");
    const QString line = QStringLiteral("%1  %2 %3  anchor %4 %3  ratio %5  (%6)")
                             .arg(name.leftJustified(26))
                             .arg(figure, 8, 'f', 2)
                             .arg(unit)
                             .arg(anchor, 8, 'f', 2)
                             .arg(ratio, 5)
                             .arg(note);
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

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

int FreshPhone::call_count() const
{
    QFile f(dir_.path() + QStringLiteral("/calls.log"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return int(f.readAll().count('\n'));
}

WindowRun::WindowRun(const QString& program, const QProcessEnvironment& env)
{
    process_.setProcessEnvironment(env);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardErrorFile(QProcess::nullDevice());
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
    QByteArray out;
    QElapsedTimer limit;
    limit.start();
    while (!out.contains("shown\n")) {
        const int left = limit_ms - int(limit.elapsed());
        if (left <= 0 || !process_.waitForReadyRead(left))
            return -1;
        out += process_.readAllStandardOutput();
    }
    return (now_ns() - started_ns_) / 1e6;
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
