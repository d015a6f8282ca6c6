// A rack of phones: eight simulated phones answering every command in 50 ms, provisioned in
// Super Admin mode at once, against one phone provisioned alone in the same run (a ninth, fresh
// phone behind the same bridge, through the same window and code). The phones work in parallel,
// so on a machine with cores to spare the ratio to one phone tells how much the program (and the
// transfers taking turns through their slots) adds. On a small machine the simulated phones
// themselves (a shell script per call) compete for the cores, so the guard is on the ratio to
// what the same eight phones need when plain threads send them one phone's calls. Also the
// longest time the UI thread was held during the rack run.
#include "harness.h"
#include "rack_run.h"
#include "stall_monitor.h"
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "bridge/bridge.h"
#include "bridge/process_runner.h"
#include "device/device_tracker.h"
#include "setup/rack_rules.h"
#include "setup/rack_window.h"
#include "setup/setup_page.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>
#include <algorithm>
#include <atomic>
#include <thread>

using bench::cpu_ms;
using bench::provision;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir state;
    PhoneSim first(state.path());
    if (!first.makePhone(QStringLiteral("demo")))
        return 1;
    const bench::RackPhones set = bench::add_rack_phones(first);
    const QList<QPair<QString, QString>>& devices = set.devices;
    const QStringList& rack = set.rack;
    const QString& alone = set.alone;
    first.setDevices(devices);
    first.setServerRunning(true);
    // BRENVO_TEST_REAL_CLIENT=1: the distribution's adb client through the simulated adb server.
    first.activate();
    std::printf("stand-in: %s\n", PhoneSim::realClient() ? "adb client of the system through the simulated adb server"
                                                          : "the adb script (tests/sim/phone/adb)");
    std::fflush(stdout);

    TestApp t;
    // The program's own pauses (the 2 s settle after each install), not the tests' short ones.
    t.start([](Settings&, Timings& tm) { tm.settle_ms = Timings{}.settle_ms; });
    QFile apk(QDir(t.dir.path()).filePath(t.app->names.apk_filename));
    if (!apk.open(QIODevice::WriteOnly))
        return 1;
    apk.write("package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\n");
    apk.close();
    t.app->bridge->check_adb();
    t.app->device->auto_detect_device();
    if (!run_until([&] { return t.app->device->ready_phones().size() == devices.size(); }, 120000))
        return 1;
    t.app->coinbox_downloading = true; // no more listings: the runs alone are measured
    run_until([&] { return t.app->running_tasks() == 0; }, 300000);

    PhoneSim::Fault slow;
    slow.glob = QStringLiteral("*");
    slow.delaySeconds = 0.05;
    slow.passThrough = true;
    first.addFault(slow);

    t.app->setup->rack_button->click();
    RackWindow* w = t.app->setup->_rack;
    if (!w || !run_until([&] { return t.app->running_tasks() == 0; }, 300000))
        return 1;

    // The anchor of the UI stall: the same eight phones kept as busy by plain threads of this
    // process while the program does nothing, so the hold a loaded machine gives the idle UI
    // thread is known.
    double busy_idle_hold = 0;
    {
        const QString adb = t.app->bridge->get_adb_path();
        std::atomic<bool> stop{false};
        std::vector<std::thread> load;
        for (const QString& serial : rack)
            load.emplace_back([&, serial] {
                while (!stop)
                    run_process(adb, {QStringLiteral("-s"), serial, QStringLiteral("shell"), QStringLiteral("getprop"),
                                      QStringLiteral("ro.product.model")}, 10000);
            });
        StallMonitor idle;
        QEventLoop wait;
        QTimer::singleShot(3000, &wait, &QEventLoop::quit);
        wait.exec();
        busy_idle_hold = idle.longest_ms();
        stop = true;
        for (std::thread& th : load)
            th.join();
    }

    const double one = provision(w, {alone}, 1);
    run_until([&] { return t.app->running_tasks() == 0; }, 300000);
    const QStringList one_phone_calls = bench::provisioning_calls(first.calls(), alone);
    const double self_before = cpu_ms(RUSAGE_SELF), children_before = cpu_ms(RUSAGE_CHILDREN);
    StallMonitor monitor;
    const double eight = provision(w, rack, 9);
    const double self_cpu = cpu_ms(RUSAGE_SELF) - self_before;
    const double children_cpu = cpu_ms(RUSAGE_CHILDREN) - children_before;
    const double hold = monitor.longest_ms();
    const double command_hold = monitor.longest_command_ms();
    const QString command = monitor.longest_command();
    run_until([&] { return t.app->running_tasks() == 0; }, 300000);
    if (one < 0 || eight < 0 || one_phone_calls.isEmpty())
        return 1;
    // The floor of eight phones on this machine: the eight phones sent the one phone's calls by
    // plain threads, the installs taking the same turns and the same settle after them. On a
    // 2-core machine the adb stand-in (a shell script per call) needs more CPU than the run's
    // wall time allows, so eight phones take longer than one whatever sends their commands.
    const double phones_floor = bench::replay(t.app->bridge->get_adb_path(), rack, one_phone_calls, t.app->timings.install_slots,
                                       t.app->timings.settle_ms);
    if (phones_floor < 0)
        return 1;
    bench::report(QStringLiteral("rack of 8 phones"), eight, one, QStringLiteral("ms"),
                  QStringLiteral("Super Admin, 50 ms per command, %1 install slots; anchor: one phone")
                      .arg(t.app->timings.install_slots));
    bench::report(QStringLiteral("rack of 8 phones: lower bound"), eight, phones_floor, QStringLiteral("ms"),
                  QStringLiteral("anchor: the same eight phones sent one phone's %1 calls by plain threads, installs "
                                 "taking turns, the same settle")
                      .arg(one_phone_calls.size()),
                  1.3);
    // Where the rack's time goes on this machine: the program's own CPU (all its threads) against
    // the simulated phones' (the adb stand-in and the phone tools it starts; through the real
    // client the server and the phone tools it starts are not children of this process).
    bench::report(QStringLiteral("rack CPU: program"), self_cpu, children_cpu, QStringLiteral("ms"),
                  QStringLiteral("anchor: the simulated phones' CPU in the same run, %1 cores")
                      .arg(std::thread::hardware_concurrency()));
    bench::report(QStringLiteral("UI stall: rack of 8 phones"), hold, busy_idle_hold, QStringLiteral("ms"),
                  QStringLiteral("longest hold during the rack run, UI-thread commands apart; anchor: the idle UI "
                                 "thread while the eight phones answer commands; goal <= 50 ms"));
    // The phone shown among the rack is refreshed when it is done, and its Super Admin status
    // read waits for its command on the UI thread by design.
    bench::report(QStringLiteral("UI stall: UI-thread commands"), command_hold, 0, QStringLiteral("ms"),
                  command.isEmpty() ? QStringLiteral("none ran")
                                    : QStringLiteral("by design; longest: %1").arg(command.mid(command.lastIndexOf(QStringLiteral("/adb ")) + 1)));
    return bench::exit_code();
}
