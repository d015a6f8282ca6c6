// A session per listed phone: opened, renamed and ended as the listings go, its claim, and the
// device poll keeping each phone's facts in its own session across a connect, a switch and a
// phone that leaves. Built without any window (a core application only).
#include "bridge/bridge.h"
#include "core/services.h"
#include "device/device_tracker.h"
#include "device/phone_sessions.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kA = QStringLiteral("28141FDH2000AB");
const QString kB = QStringLiteral("R58N12ABCDE");

ListedEntry entry(const QString& name, const QString& transport, const QString& state = QStringLiteral("device"))
{
    return ListedEntry(name, state, QString(), transport);
}

QStringList names(const PhoneSessions& sessions)
{
    QStringList out;
    for (const PhoneSessions::Session& s : sessions.all())
        out << s->name();
    return out;
}
} // namespace

class TestPhoneSessions : public QObject {
    Q_OBJECT
    QByteArray saved_path;

private slots:
    void init() { saved_path = qgetenv("PATH"); }
    void cleanup() { qputenv("PATH", saved_path); }

    // Only entries in the state "device" get one; a second phone with the serial renames the
    // first without a new session; a phone plugged in again (a new transport) is a new session
    // and the old one ends.
    void sessions_follow_the_listings()
    {
        PhoneSessions sessions;
        QSignalSpy opened(&sessions, &PhoneSessions::opened);
        sessions.update({entry(kA, "1"), entry(kB, "2", "unauthorized")});
        QCOMPARE(names(sessions), QStringList{kA});
        const PhoneSessions::Session a = sessions.find(kA);
        QVERIFY(a && !a->ended());
        QSignalSpy a_left(a.get(), &PhoneSession::left);

        sessions.update({entry(kA, "1"), entry(kB, "2")});
        QCOMPARE(names(sessions), (QStringList{kA, kB}));
        QCOMPARE(sessions.find(kA), a);
        QCOMPARE(opened.count(), 2);

        // A's serial is reported twice now: the first entry is renamed, the second is new.
        sessions.update({entry(kA + " #1", "1"), entry(kA + " #3", "3"), entry(kB, "2")});
        QCOMPARE(names(sessions), (QStringList{kA + " #1", kB, kA + " #3"}));
        QCOMPARE(sessions.find(kA + " #1"), a);
        QCOMPARE(a->phone().transport_id(), QString("1"));
        QVERIFY(!sessions.find(kA));
        QCOMPARE(a_left.count(), 0);

        // The first one plugged in again (transport 4): its session ends, a new one opens.
        sessions.update({entry(kA, "4"), entry(kB, "2")});
        QCOMPARE(a_left.count(), 1);
        QVERIFY(a->ended());
        QVERIFY(sessions.find(kA) && sessions.find(kA) != a);

        // Offline counts as gone; an empty listing ends the rest.
        const PhoneSessions::Session b = sessions.find(kB);
        sessions.update({entry(kA, "4"), entry(kB, "2", "offline")});
        QVERIFY(b->ended());
        sessions.update({});
        QVERIFY(sessions.all().isEmpty());
    }

    // One provisioning run per phone: the claim is the session's and goes with its last copy,
    // also after the session itself is gone. A phone no longer listed is not refused (its run
    // stops at its first command).
    void one_provisioning_run_per_phone()
    {
        PhoneSessions sessions;
        sessions.update({entry(kA, "1"), entry(kB, "2")});
        std::shared_ptr<void> first = sessions.claim(kA);
        QVERIFY(first);
        QVERIFY(sessions.provisioning(kA));
        QVERIFY(!sessions.claim(kA));
        QVERIFY(!sessions.provisioning(kB));
        QVERIFY(sessions.claim(kB)); // dropped at once: B is free again
        QVERIFY(!sessions.provisioning(kB));
        std::shared_ptr<void> copy = first;
        first.reset();
        QVERIFY(sessions.provisioning(kA));
        sessions.update({}); // A leaves while its run still holds the claim
        QVERIFY(!sessions.provisioning(kA));
        QVERIFY(sessions.claim(kA));
        copy.reset();
        QCOMPARE(PhoneSession::provisioning_refusal(kA), "A provisioning run is still working on " + kA);
    }

    void current_is_one_of_the_listed()
    {
        PhoneSessions sessions;
        sessions.update({entry(kA, "1")});
        QVERIFY(!sessions.current());
        QVERIFY(!sessions.set_current(kB)); // not listed: no change
        QCOMPARE(sessions.set_current(kA), sessions.find(kA));
        QCOMPARE(sessions.current(), sessions.find(kA));
        QVERIFY(!sessions.set_current(QString()));
        QVERIFY(!sessions.current());
    }

    // The poll opens a session per phone and reads the current one's facts into it; a switch
    // points at the other session and clears nothing; the phone that leaves ends its session,
    // and the operation that still holds it stops at its next command.
    void facts_stay_with_their_phone_across_connect_switch_and_leave()
    {
        QTemporaryDir state;
        PhoneSim a(state.path());
        QVERIFY(a.makePhone("demo"));
        PhoneSim b = a.addPhone(kB, "demo");
        b.setProperty("ro.product.model", "Galaxy A14");
        a.setEntries({{kA, "device", "1-1.1"}, {kB, "device", "1-1.2"}});
        a.activate();

        QTemporaryDir dir;
        Settings settings;
        settings.base_dir = dir.path();
        settings.product_site_url = QStringLiteral("http://127.0.0.1:9");
        Timings timings = TestApp::fast_timings();
        timings.connect_attempts = 1;
        Services services(settings, timings, QStringLiteral("coinbox.bin"));
        Bridge bridge(services);
        PhoneSessions sessions;
        DeviceTracker device(services, bridge, sessions);
        QSignalSpy installs(&device, &DeviceTracker::install_state_read);
        bridge.check_adb();
        device.auto_detect_device();

        auto model = [&](const QString& name) {
            const PhoneSessions::Session s = sessions.find(name);
            return s ? s->device_info.get().value("ro.product.model") : QString();
        };
        QVERIFY(TestApp::wait_for([&] { return installs.count() >= 1; }, 30000));
        QCOMPARE(sessions.current(), sessions.find(kA));
        QCOMPARE(model(kA), QString("Pixel 7"));
        QCOMPARE(names(sessions), (QStringList{kA, kB}));
        QVERIFY(model(kB).isEmpty()); // not read: B is not the phone worked with

        const PhoneSessions::Session session_a = sessions.find(kA);
        device.choose_phone(kB);
        QVERIFY(TestApp::wait_for([&] { return installs.count() >= 2; }, 30000));
        QCOMPARE(sessions.current(), sessions.find(kB));
        QCOMPARE(model(kB), QString("Galaxy A14"));
        QCOMPARE(session_a->device_info.get().value("ro.product.model"), QString("Pixel 7"));
        QVERIFY(!session_a->ended());

        // An operation on A holds its phone; A is unplugged.
        const Phone held = session_a->phone();
        a.setEntries({{kB, "device", "1-1.2"}});
        QVERIFY(TestApp::wait_for([&] { return session_a->ended(); }, 30000));
        QVERIFY(!sessions.find(kA));
        QVERIFY_THROWS_EXCEPTION(PhoneGone, bridge.run_adb(held, {"shell", "getprop", "ro.serialno"}));
        QVERIFY(TestApp::wait_for([&] {
            for (const auto& [message, level] : services.log.snapshot())
                if (message == "Stopped: phone " + kA + " was disconnected")
                    return true;
            return false;
        }));
        // B stays the phone worked with: A's leaving is no disconnect of B.
        QCOMPARE(sessions.current(), sessions.find(kB));
        for (const auto& [message, level] : services.log.snapshot())
            QVERIFY(message != "Device disconnected");

        services.coinbox_downloading = true; // holds the poll chain still while the rig goes
        QVERIFY(TestApp::wait_for([&] { return services.tasks.running() == 0; }, 30000));
    }
};

QTEST_GUILESS_MAIN(TestPhoneSessions)
#include "test_phone_sessions.moc"
