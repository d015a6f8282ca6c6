// The services, the bridge, the phone sessions and the device poll built as a test builds them,
// without any window:
// a core application only (a widget made here would abort the run).
#include "bridge/bridge.h"
#include "core/services.h"
#include "device/device_tracker.h"
#include "device/phone_sessions.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <thread>
#include <vector>

namespace {
struct Rig {
    QTemporaryDir dir;
    Services services{settings(), TestApp::fast_timings(), QStringLiteral("coinbox.bin")};
    Bridge bridge{services};
    PhoneSessions sessions;
    DeviceTracker device{services, bridge, sessions};

    Settings settings() const
    {
        Settings s;
        s.base_dir = dir.path();
        s.product_site_url = QStringLiteral("http://127.0.0.1:9");
        return s;
    }
    QStringList messages() const
    {
        QStringList out;
        for (const auto& [message, level] : services.log.snapshot())
            out << message;
        return out;
    }
    bool drain() const
    {
        return TestApp::wait_for([&] { return services.tasks.running() == 0; }, 30000);
    }
};
} // namespace

class TestServices : public QObject {
    Q_OBJECT
    QByteArray saved_path;

private slots:
    void init() { saved_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", saved_path); }

    void no_window_is_there()
    {
        QVERIFY(!QCoreApplication::instance()->inherits("QGuiApplication"));
    }

    void bridge_runs_a_phone_command_and_logs_it()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.activate();
        Rig r;
        QCOMPARE(r.services.paths.tools_dir, QDir(r.dir.path()).filePath("platform-tools"));
        QVERIFY(QDir(r.services.paths.backups_dir).exists());
        r.bridge.check_adb();
        QVERIFY(r.services.adb_ready);
        const QString serial = QStringLiteral("SIM0001");
        r.bridge.set_ready_serials({serial});
        const ProcessResult model = r.bridge.run_adb(Phone(serial), {"shell", "getprop", "ro.product.model"});
        QCOMPARE(model.exit_code, 0);
        QCOMPARE(model.stdout_text.trimmed(), QString("Simulated Phone"));
        QVERIFY(r.messages().contains("$ adb -s SIM0001 shell getprop ro.product.model"));

        // The phone leaves: the next command is stopped with the one line that says so.
        r.bridge.set_ready_serials({});
        QVERIFY_THROWS_EXCEPTION(PhoneGone, r.bridge.run_adb(Phone(serial), {"shell", "getprop", "ro.serialno"}));
        QVERIFY(r.messages().contains("Stopped: phone SIM0001 was disconnected"));
    }

    // The poll takes the phone up in a session of its own, reads its facts into it and tells its
    // watchers; when the phone leaves its session has ended before anyone hears of it.
    void poll_takes_up_and_forgets_a_phone()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("empty"));
        phone.activate();
        Rig r;
        QSignalSpy taken(&r.device, &DeviceTracker::phone_taken_up);
        QSignalSpy forgotten(&r.device, &DeviceTracker::phone_forgotten);
        QSignalSpy installs(&r.device, &DeviceTracker::install_state_read);
        r.bridge.check_adb();
        r.device.auto_detect_device();
        QVERIFY(TestApp::wait_for([&] { return taken.count() == 1; }, 30000));
        QCOMPARE(taken.first().first().toBool(), true);
        const PhoneSessions::Session session = r.sessions.current();
        QVERIFY(session);
        QCOMPARE(session->name(), QString("SIM0001"));
        QVERIFY(TestApp::wait_for([&] { return installs.count() >= 1; }, 30000));
        QCOMPARE(session->device_info.get().value("ro.product.model"), QString("Simulated Phone"));
        QCOMPARE(device_mode_key(session->device_mode.get()), QString("superadmin"));
        QVERIFY(r.messages().contains("Device connected: SIM0001"));

        bool gone_when_told = false;
        connect(&r.device, &DeviceTracker::phone_forgotten, this,
                [&] { gone_when_told = session->ended() && !r.sessions.current(); });
        phone.setDevices({});
        QVERIFY(TestApp::wait_for([&] { return forgotten.count() == 1; }, 30000));
        QVERIFY(gone_when_told);
        QVERIFY(r.sessions.all().isEmpty());
        QVERIFY(r.messages().contains("Device disconnected"));
        QCOMPARE(r.device.current_phone().valid(), false);
        r.services.coinbox_downloading = true; // holds the poll chain still while the rig goes
        QVERIFY(r.drain());
    }

    // Entries made on several threads at once: each is kept once, every announcement arrives on
    // this thread, and each thread's entries keep their order.
    void log_from_several_threads()
    {
        ActivityLog log;
        QStringList heard;
        connect(&log, &ActivityLog::entry_added, this, [&](const QString& message, LogLevel) {
            heard << message;
            log.mark_shown();
        }, Qt::QueuedConnection);
        constexpr int threads = 4, each = 200;
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&log, t] {
                for (int i = 0; i < each; ++i)
                    log.add(QStringLiteral("%1:%2").arg(t).arg(i));
            });
        for (std::thread& w : workers)
            w.join();
        QCOMPARE(int(log.records().size()), threads * each);
        int replayed = 0;
        log.for_each_shown([&](const LogEntry&) { ++replayed; });
        QCOMPARE(replayed, 0); // nothing shown before the announcements ran
        QVERIFY(TestApp::wait_for([&] { return heard.size() == threads * each; }));
        for (int t = 0; t < threads; ++t) {
            int last = -1;
            for (const QString& m : heard) {
                const QStringList parts = m.split(':');
                if (parts[0].toInt() != t)
                    continue;
                QCOMPARE(parts[1].toInt(), last + 1);
                last = parts[1].toInt();
            }
            QCOMPARE(last, each - 1);
        }
        log.for_each_shown([&](const LogEntry&) { ++replayed; });
        QCOMPARE(replayed, threads * each);
    }
};

QTEST_GUILESS_MAIN(TestServices)
#include "test_services.moc"
