// A rack with a kiosk recipe: eight simulated phones provisioned in Super Admin mode and given a
// recipe of realistic size (20 apps to disable, every grant, the lock-down), against one phone
// given the same in the same run. The phones answer with a latency model drawn from public
// figures: about 30 ms for a cmd/settings/getprop call, 200 ms for dumpsys, 1 s for
// dpm set-device-owner, and a 20 MB APK crossing a 37 MB/s USB bus shared by the phones
// installing at that moment, then 3 s on the phone. The bus alone makes eight phones
// 7 x 20 MB / 37 MB/s (about 3.8 s) slower than one: that is the lower bound.
#include "harness.h"
#include "rack_run.h"
#include "stall_monitor.h"
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "setup/rack_window.h"
#include "setup/recipe.h"
#include "setup/setup_page.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <algorithm>
#include <sys/resource.h>
#include <thread>

namespace {
constexpr double kApkMb = 20;
constexpr double kBusMbPerS = 37;

const char* const kLatency = "shell dumpsys *\t0.2\n"
                             "shell dpm set-device-owner *\t1\n"
                             "*\t0.03\n"
                             "bus\t37\t3\n";

QStringList bloat()
{
    QStringList out;
    for (int i = 1; i <= 20; ++i)
        out << QStringLiteral("com.vendor.bloat%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

Recipe kiosk_recipe()
{
    Recipe r;
    r.name = QStringLiteral("Kiosk");
    r.disable = bloat();
    r.grants = {true, true, true, true, true, true};
    RecipeLockdown& l = r.lockdown;
    l.settings_app_disabled = l.stock_launchers_disabled = l.status_bar_hidden = true;
    l.safe_mode_blocked = l.no_factory_reset = l.no_add_user = l.no_install_apps = true;
    return r;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir state;
    PhoneSim first(state.path());
    if (!first.makePhone(QStringLiteral("demo")))
        return 1;
    bench::RackPhones set = bench::add_rack_phones(first);
    for (PhoneSim& p : set.phones)
        for (const QString& id : bloat())
            p.addPackage(id, id.section(u'.', -1));
    const QList<QPair<QString, QString>>& devices = set.devices;
    const QStringList& rack = set.rack;
    const QString& alone = set.alone;
    first.setDevices(devices);
    first.setServerRunning(true);
    first.activate();

    TestApp t;
    t.start([](Settings&, Timings& tm) { tm.settle_ms = Timings{}.settle_ms; });
    QFile apk(QDir(t.dir.path()).filePath(t.app->names.apk_filename));
    if (!apk.open(QIODevice::WriteOnly))
        return 1;
    // The simulator reads the APK's facts from its first lines; the rest is its size on the bus.
    apk.write("package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\n");
    apk.write(QByteArray(qint64(kApkMb * 1e6) - apk.size(), '#'));
    apk.close();
    const QString recipes = t.app->setup->recipes_dir();
    if (!QDir().mkpath(recipes) || !save_recipe(QDir(recipes).filePath(QStringLiteral("Kiosk.json")), kiosk_recipe()).isEmpty())
        return 1;
    t.app->bridge->check_adb();
    t.app->device->auto_detect_device();
    if (!run_until([&] { return t.app->device->ready_phones().size() == devices.size(); }, 120000))
        return 1;
    t.app->coinbox_downloading = true; // no more listings: the runs alone are measured
    run_until([&] { return t.app->running_tasks() == 0; }, 300000);

    QFile latency(QDir(state.path()).filePath(QStringLiteral("latency")));
    if (!latency.open(QIODevice::WriteOnly) || latency.write(kLatency) < 0)
        return 1;
    latency.close();

    t.app->setup->rack_button->click();
    RackWindow* w = t.app->setup->_rack;
    if (!w || !run_until([&] { return t.app->running_tasks() == 0; }, 300000))
        return 1;
    w->recipe_menu->setCurrentIndex(w->recipe_menu->findText(QStringLiteral("Kiosk")));
    if (w->recipe_path().isEmpty())
        return 1;

    const double one = bench::provision(w, {alone}, 1);
    run_until([&] { return t.app->running_tasks() == 0; }, 300000);
    const QStringList one_phone_calls = bench::provisioning_calls(first.calls(), alone);
    // The stall monitor times the loop's iterations without a beat of its own; its watchdog's
    // CPU and the UI thread's in polls that ended on a timer are read from the threads' clocks
    // and taken out.
    const double self_before = bench::cpu_ms(RUSAGE_SELF), children_before = bench::cpu_ms(RUSAGE_CHILDREN);
    StallMonitor monitor(0);
    const double eight = bench::provision(w, rack, 9);
    monitor.stop();
    const double self_cpu = bench::cpu_ms(RUSAGE_SELF) - self_before;
    const double children_cpu = bench::cpu_ms(RUSAGE_CHILDREN) - children_before;
    const double monitor_cpu = monitor.overhead_cpu_ms();
    run_until([&] { return t.app->running_tasks() == 0; }, 300000);
    if (one < 0 || eight < 0 || one_phone_calls.isEmpty())
        return 1;
    // What the eight simulated phones need on this machine without the program: one phone's
    // calls sent to each by plain threads, all at once, the same settle after the install.
    const double phones_floor = bench::replay(t.app->bridge->get_adb_path(), rack, one_phone_calls, int(rack.size()),
                                       t.app->timings.settle_ms);
    if (phones_floor < 0)
        return 1;
    bench::report(QStringLiteral("rack of 8 phones with a recipe"), eight, one, QStringLiteral("ms"),
                  QStringLiteral("Super Admin, 20 apps disabled, every grant, the lock-down; latency model, "
                                 "%1 install slots; anchor: one phone")
                      .arg(t.app->timings.install_slots));
    // Eight phones cannot finish sooner than one phone plus the bus time of the seven other
    // APKs, nor sooner than the simulated phones' own CPU spread over the cores (on a 2-core
    // machine the shell-script stand-in needs more CPU than that).
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const double bus_ms = 7 * kApkMb / kBusMbPerS * 1000;
    const double bound = std::max(one + bus_ms, children_cpu / cores);
    bench::report(QStringLiteral("rack of 8 phones with a recipe: lower bound"), eight, bound, QStringLiteral("ms"),
                  QStringLiteral("anchor: the larger of one phone + %1 ms of bus and the simulated phones' CPU over %2 "
                                 "cores; goal ratio <= 1.2")
                      .arg(bus_ms, 0, 'f', 0)
                      .arg(cores));
    bench::report(QStringLiteral("rack of 8 phones with a recipe: the phones' floor"), eight, phones_floor, QStringLiteral("ms"),
                  QStringLiteral("anchor: the same eight phones sent one phone's %1 calls by plain threads at once, "
                                 "no install turns, the same settle")
                      .arg(one_phone_calls.size()));
    bench::report(QStringLiteral("rack with a recipe: program CPU per phone"), std::max(0.0, self_cpu - monitor_cpu) / 8,
                  children_cpu / 8, QStringLiteral("ms"),
                  QStringLiteral("the stall monitor's CPU and the UI thread's in polls ended by a timer (%1 ms) taken out; anchor: the simulated phones' CPU per phone in "
                                 "the same run; goal < 100 ms")
                      .arg(monitor_cpu, 0, 'f', 0));
    // The longest iteration of the UI thread's loop, as a clock on the wall sees it; on this
    // machine part of it is the UI thread waiting for a core while the simulated phones' shell
    // processes hold both (a real phone does its work on the phone).
    bench::report(QStringLiteral("UI stall: rack of 8 phones with a recipe (wall)"), monitor.longest_ms(), 0,
                  QStringLiteral("ms"),
                  QStringLiteral("longest iteration of the UI thread's loop during the run, waits for a core "
                                 "included; for reference"));
    const double own_hold = monitor.longest_own_ms();
    bench::report(QStringLiteral("UI stall: rack of 8 phones with a recipe"), own_hold < 0 ? monitor.longest_ms() : own_hold,
                  0, QStringLiteral("ms"),
                  own_hold < 0 ? QStringLiteral("longest hold of the UI thread during the run (this kernel does not "
                                                "count waits for a core); goal <= 50 ms")
                               : QStringLiteral("longest hold of the UI thread during the run, less the time it waited "
                                                "for a core taken by the simulated phones; goal <= 50 ms"));
    return bench::exit_code();
}
