/*
 * Times a provisioning run through the rack window and replays the same adb commands from bare
 * threads as a floor to compare it with. The simulated phones are made first, then a click on the
 * window's Start button is timed until its summary text matches. One phone's share of the call log
 * is then cut down to the run itself, and that list can be sent again to several serials. In the
 * replay the threads share only a counter of transfer slots, guarded by a mutex and a condition
 * variable.
 */
#include "rack_run.h"
#include "support/test_app.h"
#include "setup/rack_rules.h"
#include "setup/rack_window.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "bridge/process_runner.h"

#include "stall_monitor.h"

namespace bench {
double cpu_ms(int who)
{
    // The figure is a running total, so a run's cost is the difference of two readings; 1 s and
    // 500000 us give 1500 ms.
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double provision(RackWindow* w, const QStringList& serials, int started)
{
    // Each row is set, not just the wanted ones, so ticks left from an earlier run are cleared.
    for (const RackWindow::Row& r : w->rows)
        r.tick->setChecked(serials.contains(r.serial));
    QElapsedTimer clock;
    // Started before the click, so work done inside the click handler counts too.
    clock.start();
    w->start_button->click();
    // The window's own summary text: a rack of one reads "1 of 1 phone provisioned".
    const QString summary = rack_summary(started, started);
    // Looked at every 20 ms: a run takes seconds, and a wait that wakes the UI thread more often
    // would weigh on the program's CPU figure.
    if (!run_until([&] { return w->status_label->text() == summary; }, 300000, 20)) {
        std::fprintf(stderr, "rack of %lld did not finish: %s\n", static_cast<long long>(serials.size()),
                     qPrintable(w->status_label->text()));
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

RackPhones add_rack_phones(PhoneSim& first)
{
    RackPhones r;
    r.phones << first;
    r.devices << qMakePair(QStringLiteral("28141FDH2000AB"), QStringLiteral("device"));
    r.rack << QStringLiteral("28141FDH2000AB");
    for (int i = 1; i <= 8; ++i) {
        const QString serial = QStringLiteral("RACK%1").arg(i, 4, 10, QLatin1Char('0'));
        r.phones << first.addPhone(serial, QStringLiteral("demo"));
        r.devices.append({serial, QStringLiteral("device")});
        // The eighth phone is listed as a device but stays out of the rack.
        if (i < 8)
            r.rack << serial;
    }
    r.alone = QStringLiteral("RACK0008");
    return r;
}

QStringList provisioning_calls(const QStringList& log, const QString& serial)
{
    static const QRegularExpression changing(QStringLiteral("^(install |shell settings put )"));
    // The trailing space keeps a serial from matching a longer one that begins with it.
    const QString prefix = QStringLiteral("-s %1 ").arg(serial);
    QStringList calls;
    for (const QString& line : log)
        if (line.startsWith(prefix))
            calls << line.mid(prefix.size());
    qsizetype first = -1;
    for (qsizetype i = 0; i < calls.size() && first < 0; ++i)
        if (changing.match(calls[i]).hasMatch())
            first = i;
    if (first < 0)
        return {};
    // The rack reads each row's facts again once it is done (model, Android version, accounts,
    // launcher, owner): those reads that made it into the log are not the run's.
    static const QStringList read_again = {QStringLiteral("shell getprop ro.product.model"),
                                           QStringLiteral("shell getprop ro.build.version.release"),
                                           QStringLiteral("shell dumpsys account")};
    // Searched from the back, so an earlier model read inside the run is not taken for the closing
    // one. The log may stop partway through those reads: with 10 calls and the model read at index
    // 8, only two entries are compared and the end becomes 8.
    qsizetype end = calls.size();
    for (qsizetype i = calls.size() - 1; i > first; --i)
        if (calls[i] == read_again.first() && calls.mid(i, read_again.size()) == read_again.mid(0, calls.size() - i)) {
            end = i;
            break;
        }
    return calls.mid(first, end - first);
}

double replay(const QString& adb, const QStringList& serials, const QStringList& calls, int turns, int settle_ms)
{
    // The settle follows the install, the pushed copy's removal and the settings that switch
    // verification back on.
    const auto installs = [](const QString& c) {
        return c.startsWith(QLatin1String("install ")) || c.startsWith(QLatin1String("shell pm install "));
    };
    qsizetype pause_after = -1;
    for (qsizetype i = 0; i < calls.size(); ++i)
        if (installs(calls[i])) {
            // With the install at 2, a removal at 3, a settings change at 4 and something else at
            // 5, the pause falls after 4.
            pause_after = i;
            while (pause_after + 1 < calls.size()
                   && (calls[pause_after + 1].startsWith(QLatin1String("shell settings put "))
                       || calls[pause_after + 1].startsWith(QLatin1String("shell rm "))))
                ++pause_after;
            break;
        }
    if (pause_after < 0)
        return -1;
    std::mutex mutex;
    std::condition_variable freed;
    int free_slots = turns;
    QElapsedTimer clock;
    clock.start();
    std::vector<std::thread> threads;
    for (const QString& serial : serials)
        threads.emplace_back([&, serial] {
            for (qsizetype i = 0; i < calls.size(); ++i) {
                const QStringList args = QStringList{QStringLiteral("-s"), serial} + calls[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
                // The turn is the transfer's: a streamed install, or the push of a rack's.
                const bool install = calls[i].startsWith(QLatin1String("install ")) || calls[i].startsWith(QLatin1String("push "));
                if (install) {
                    std::unique_lock lock(mutex);
                    // `turns` must be at least 1, or the first transfer waits forever.
                    freed.wait(lock, [&] { return free_slots > 0; });
                    --free_slots;
                }
                // Run without the mutex held, so transfers overlap up to the number of slots.
                run_process(adb, args, 120000);
                if (install) {
                    {
                        // The slot goes back before the settle pause, so another phone can
                        // transfer meanwhile.
                        std::lock_guard lock(mutex);
                        ++free_slots;
                    }
                    freed.notify_one();
                }
                if (i == pause_after)
                    std::this_thread::sleep_for(std::chrono::milliseconds(settle_ms));
            }
        });
    // The threads use this function's locals by reference, so all must end before it returns.
    for (std::thread& t : threads)
        t.join();
    return double(clock.nsecsElapsed()) / 1e6;
}
} // namespace bench
