/*
 * Assembles one application object for a test and lets the test wait on it. start() prepares
 * settings and timings, lets the caller change them, computes the release names from the result
 * and hands everything to the manager along with the window. The waits poll a condition and run
 * the event loop on the calling thread in between, so queued work goes on. The destructor drains
 * the tasks before the window goes.
 */
#include "support/test_app.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

Timings TestApp::fast_timings()
{
    Timings t;
    // Very long: a test starts what it needs itself.
    t.initial_setup_ms = 24 * 3600 * 1000;
    // 86,400,000 ms, which still fits in a 32-bit int.
    t.first_poll_ms = 24 * 3600 * 1000;
    t.poll_period_ms = 200;
    t.devices_timeout_ms = 5000;
    t.start_server_timeout_ms = 5000;
    t.connect_attempts = 10;
    t.connect_retry_ms = 50;
    t.listing_timeout_ms = 2000;
    t.download_timeout_ms = 5000;
    t.adb_timeout_unit_ms = 1000;
    t.settle_ms = 50;
    return t;
}

Settings TestApp::settings(const QString& site) const
{
    Settings s;
    s.base_dir = dir.path();
    s.product_site_url = site;
    s.platform_tools_site_url = site;
    s.esptool_site_url = site;
    s.store_site_url = site;
    s.store_image_url = site;
    return s;
}

void TestApp::start(const std::function<void(Settings&, Timings&)>& adjust)
{
    AppConfig config;
    config.settings = settings();
    config.timings = fast_timings();
    if (adjust)
        adjust(config.settings, config.timings);
    config.dialogs = dialogs;
    // Computed after adjust has run, so changed settings count, and before config is moved away.
    config.names = ReleaseNames::compute(config.settings, std::nullopt, std::nullopt, std::nullopt);
    window = std::make_unique<QMainWindow>();
    app = new BrenvoManager(window.get(), std::move(config));
    window->show();
}

TestApp::~TestApp()
{
    drain();
    window.reset();
}

PhoneSession& use_phone(BrenvoManager& app, const QString& serial)
{
    const PhoneSessions::Session session = app.sessions->open(ListedEntry(serial, QStringLiteral("device")));
    app.sessions->set_current(serial);
    // The reference holds no share of the session, so it is valid only while another owner keeps
    // it.
    return *session;
}

PhoneSessions::Session shown_phone(const BrenvoManager& app)
{
    if (PhoneSessions::Session current = app.session())
        return current;
    // One object serves all calls, so a change made to it shows up in later ones.
    static const PhoneSessions::Session none = std::make_shared<PhoneSession>(ListedEntry());
    return none;
}

void drop_phone(BrenvoManager& app)
{
    app.sessions->set_current(QString());
}

bool TestApp::wait_for(const std::function<bool()>& cond, int timeout_ms)
{
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    QDeadlineTimer deadline(timeout_ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QStringList TestApp::log_messages() const
{
    QStringList out;
    for (const auto& [m, l] : app->log_snapshot())
        out << m;
    return out;
}

bool TestApp::wait_for_log(const QString& message, int timeout_ms) const
{
    // The log is read afresh each round; an entry written before the call also counts.
    return wait_for([&] { return log_messages().contains(message); }, timeout_ms);
}

bool TestApp::drain(int timeout_ms) const
{
    if (!app)
        return true;
    return wait_for([&] { return app->running_tasks() == 0; }, timeout_ms);
}
