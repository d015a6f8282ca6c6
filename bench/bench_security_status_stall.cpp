// Longest UI-thread stall of the Super Admin status refresh while the device poll and page
// actions run alongside, with a phone that takes 50 ms for every answer. Anchor: the slowest
// single `dumpsys device_policy` of the same phone run directly, in the same run, before the load.
// The refresh waits for its command on the UI thread by design; "stall/longest refresh" near 1
// says the window waits for nothing else. Under load the command itself is slower than the quiet
// anchor: the simulator logs each call under one lock that its slower tools (pm) hold while they
// run, and the machine's cores are shared.
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "security/security_page.h"
#include "harness.h"
#include "stall_monitor.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
const QString kPkg = QStringLiteral("com.halvencor.brenvolauncher");

void prepare_phone(PhoneSim& phone)
{
    phone.makePhone(QStringLiteral("demo"));
    phone.setServerRunning(true);
    phone.addPackage(kPkg, QStringLiteral("Brenvo"), QStringLiteral("4.2.0-deviceowner"));
    phone.setPackageValue(kPkg, QStringLiteral("admin_receiver"), kPkg + QStringLiteral(".DeviceAdminReceiver"));
    phone.setDeviceOwner(kPkg + QStringLiteral("/") + kPkg + QStringLiteral(".DeviceAdminReceiver"));
    PhoneSim::Fault slow;
    slow.glob = QStringLiteral("*");
    slow.delaySeconds = 0.05;
    slow.passThrough = true;
    phone.addFault(slow);
    phone.activate();
}

// The slowest of `n` direct runs of the refresh's command.
double command_ms(BrenvoManager& app, int n)
{
    double worst = 0;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        app.bridge->run_adb(app.take_phone(), {"shell", "dumpsys", "device_policy"});
        worst = std::max(worst, t.nsecsElapsed() / 1e6);
    }
    return worst;
}
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QTemporaryDir state;
    PhoneSim phone(state.path());
    prepare_phone(phone);
    TestApp t;
    t.start([](Settings&, Timings& timings) { timings.poll_period_ms = 100; });
    BrenvoManager& app = *t.app;
    app.bridge->check_adb();
    // The phone is taken up by the poll as in the program (operations hold the phone connected
    // when they start); the poll goes on every 100 ms through the measurement.
    app.device->auto_detect_device();
    if (!run_until([&] { return bool(app.session()); }, 60000)) {
        std::fprintf(stderr, "security status: the phone did not connect\n");
        return 1;
    }
    const double anchor = command_ms(app, 10);

    QTimer refresher;
    double refresh_ms = 0; // the longest refresh, measured around the call
    QObject::connect(&refresher, &QTimer::timeout, [&] {
        QElapsedTimer r;
        r.start();
        app.security->update_security_tab_status();
        refresh_ms = std::max(refresh_ms, r.nsecsElapsed() / 1e6);
    });
    QTimer actions;
    QObject::connect(&actions, &QTimer::timeout, [&] {
        app.security->sa_run_adb_command(QStringLiteral("Block safe mode"),
                                         {"shell", "settings", "put", "global", "safe_boot_disallowed", "1"});
        app.security->detect_current_launcher();
    });
    StallMonitor monitor;
    refresher.start(150);
    actions.start(200);
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // The refresh's own command is a hold of the UI thread like any other here.
    const double stall = std::max(monitor.longest_ms(), monitor.longest_command_ms());
    refresher.stop();
    actions.stop();
    t.drain();
    // Near 1: the window waits for nothing but the refresh's own command.
    bench::report(QStringLiteral("status refresh: stall"), stall, refresh_ms, QStringLiteral("ms"),
                  QStringLiteral("longest UI-thread hold under load; anchor: the longest refresh call"));
    bench::report(QStringLiteral("status refresh: vs command"), stall, anchor, QStringLiteral("ms"),
                  QStringLiteral("anchor: the slowest of 10 direct dumpsys device_policy, before the load"));
    return bench::exit_code();
}
