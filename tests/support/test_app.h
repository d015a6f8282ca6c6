#pragma once
#include "app/brenvo_manager.h"
#include "support/scripted_dialogs.h"

#include <QMainWindow>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// One application object built the way main() builds it, but with a temporary base_dir,
// short timings, scripted dialogs and (unless told otherwise) offline release names.
struct TestApp {
    QTemporaryDir dir;
    std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
    std::unique_ptr<QMainWindow> window;
    BrenvoManager* app = nullptr;

    // Timings that keep the tests fast; start-up and the poll are off unless a test turns them on.
    static Timings fast_timings();
    // Settings pointing every base address at `site` (default: a closed local port).
    Settings settings(const QString& site = QStringLiteral("http://127.0.0.1:9")) const;

    // Builds the window and the object. `adjust` may change settings and timings first.
    void start(const std::function<void(Settings&, Timings&)>& adjust = {});
    ~TestApp();

    // Runs the event loop until `cond` holds or `timeout_ms` passes; returns whether it held.
    static bool wait_for(const std::function<bool()>& cond, int timeout_ms = 10000);
    // Waits until a log entry with exactly this text exists.
    bool wait_for_log(const QString& message, int timeout_ms = 10000) const;
    QStringList log_messages() const;
    // Waits for every worker task to end (needed before the object is torn down).
    bool drain(int timeout_ms = 30000) const;
};

// The phone `serial` taken up as the device poll takes it up, without the reads that follow: its
// session opened (or found) and made the one the window works with.
PhoneSession& use_phone(BrenvoManager& app, const QString& serial);
// The session of the phone worked with, or an empty one (nothing read, never listed) while none is.
PhoneSessions::Session shown_phone(const BrenvoManager& app);
// No phone worked with any more (as after a disconnect, without its log line); the sessions stay.
void drop_phone(BrenvoManager& app);
