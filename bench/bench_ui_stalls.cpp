// UI stalls: the longest time the UI thread's event loop is held while a phone connects, while
// its statistics are read in full and while the Apps page loads 300 apps, with the simulated
// phone taking 50 ms over every command. Bridge commands that run on the UI thread by design
// are reported on a line of their own. Anchor: the same watch over the idle event loop.
#include "harness.h"
#include "stall_monitor.h"
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "apps/app_table_model.h"
#include "apps/apps_page.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QTemporaryDir>

namespace {

void idle_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Phase {
    QString name;
    double longest_ms;
};

// Commands to a phone go with its serial ("-s SERIAL shell ..."); the sim strips it.
bool has_call(const PhoneSim& phone, const BrenvoManager& app, const QString& call)
{
    const QString serial = app.take_phone().serial();
    return !serial.isEmpty() && phone.phoneCalls(serial).contains(call);
}

// Gives the phone user apps until `total` packages are installed for user 0.
void fill_packages(PhoneSim& phone, int total)
{
    int installed = 0;
    for (const QString& id : phone.packages())
        installed += phone.isPackageInstalled(id) ? 1 : 0;
    for (int i = 0; installed < total; ++i, ++installed)
        phone.addPackage(QStringLiteral("com.example.bench.app%1").arg(i, 3, 10, QLatin1Char('0')),
                         QStringLiteral("Bench App %1").arg(i));
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir state;
    PhoneSim phone(state.path());
    if (!phone.makePhone(QStringLiteral("demo")))
        return 1;
    phone.activate();
    TestApp t;
    t.start();
    // As in the program: the start-up work (bridge check, version lists, the grids' icons) is over
    // before the first poll, 0.5 s against 2 s after start.
    t.app->initial_setup();
    run_until([&] { return t.app->running_tasks() == 0; }, 120000);
    idle_for(1000); // the first frame of the window is painted here, before the watch

    StallMonitor monitor;
    idle_for(2000);
    const double anchor = monitor.longest_ms();
    // From here on every command takes 50 ms.
    PhoneSim::Fault slow;
    slow.glob = QStringLiteral("*");
    slow.delaySeconds = 0.05;
    slow.passThrough = true;
    phone.addFault(slow);

    std::vector<Phase> phases;
    double command_ms = 0;
    QString command;
    bool all_finished = true;
    auto measure = [&](const QString& name, const std::function<void()>& start, const std::function<bool()>& done) {
        monitor.reset();
        start();
        if (!run_until(done, 120000) || !run_until([&] { return t.app->running_tasks() == 0; }, 120000)) {
            std::fprintf(stderr, "%s did not finish\n", qPrintable(name));
            all_finished = false;
        }
        phases.push_back({name, monitor.longest_ms()});
        if (monitor.longest_command_ms() > command_ms) {
            command_ms = monitor.longest_command_ms();
            command = monitor.longest_command();
        }
    };
    measure(QStringLiteral("connect"), [&] { t.app->device->auto_detect_device(); },
            [&] { return has_call(phone, *t.app, QStringLiteral("shell dumpsys account")); });
    measure(QStringLiteral("statistics read"), [&] { phone.clearCalls(); t.app->device->_fetch_device_stats(t.app->take_phone()); },
            [&] { return has_call(phone, *t.app, QStringLiteral("shell dumpsys battery")); });
    // The whole list ("All Apps") so every package is a row; the icon pass runs too, against the
    // closed local port TestApp gives as the store address, so it stays offline.
    const int app_count = 300;
    fill_packages(phone, app_count);
    t.app->apps->app_filter->setCurrentText(QStringLiteral("All Apps"));
    measure(QStringLiteral("Apps page load of %1 apps").arg(app_count), [&] { t.app->apps->load_apps(); },
            [&] { return t.app->apps->app_proxy->rowCount() == app_count; });

    for (const Phase& p : phases)
        bench::report(QStringLiteral("UI stall: %1").arg(p.name), p.longest_ms, anchor, QStringLiteral("ms"),
                      QStringLiteral("longest hold, 50 ms per command; goal <= 50 ms"));
    bench::report(QStringLiteral("UI stall: UI-thread commands"), command_ms, anchor, QStringLiteral("ms"),
                  command.isEmpty() ? QStringLiteral("none ran")
                                    : QStringLiteral("by design; longest: %1").arg(command.mid(command.lastIndexOf(QStringLiteral("/adb ")) + 1)));
    // A phase that did not finish measured something else: its figure is no result.
    return all_finished ? bench::exit_code() : 1;
}
