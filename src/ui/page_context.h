#pragma once
#include "app/log_level.h"
#include "app/settings.h"
#include "app/shared_value.h"
#include "bridge/release_names.h"
#include "core/services.h"
#include "device/phone_sessions.h"
#include "ui/dialogs.h"

#include <QString>
#include <atomic>
#include <functional>
#include <utility>

class Bridge;
class DeviceTracker;
class OperationStart;
class QMainWindow;
class QWidget;
class WidgetKit;

// The frame's own calls a page makes. The frame fills them in before it builds any page.
struct FrameCalls {
    // The page's scroll area (outer) and the widget its content goes in, placed in the window's
    // page stack under `tab_name`.
    std::function<std::pair<QWidget*, QWidget*>(const QString& tab_name)> create_scrollable_tab;
    // The page's frame under `tab_name` as placed by create_scrollable_tab; null before that.
    // Builds nothing.
    std::function<QWidget*(const QString& tab_name)> tab_frame;
};

// What a page is built with: the services, the bridge, the device poll and the sessions, the
// dialogs, the widget kit, the one way to start an operation, the window, the release names, and
// the few calls into the frame. Pages hold it, never the application object; what one page
// offers another the frame wires with callbacks of the pages themselves.
// Built once by the frame, from objects that outlive every page.
class PageContext {
public:
    struct Parts {
        Services& services;
        Bridge& bridge;
        DeviceTracker& device;
        PhoneSessions& sessions;
        Dialogs& dialogs;
        WidgetKit& kit;
        OperationStart& start;
        QMainWindow* root;
        const ReleaseNames& names;
        // The flashing tool's version line as its version query last read it; empty before.
        SharedValue<QString>& esptool_version;
        FrameCalls frame;
    };

    explicit PageContext(const Parts& parts);
    PageContext(const PageContext&) = delete;
    PageContext& operator=(const PageContext&) = delete;

    // ---- the services and what they hold (fixed at start) -----------------------------------
    Services* const services;
    const Settings& settings;
    const Timings& timings;
    const QString& asset_dir;
    const QString& base_dir;
    const QString& tools_dir;
    const QString& esptool_dir;
    const QString& firmware_path;
    const QString& backups_dir;
    const QString& icons_dir;
    // Written by worker tasks, read from any thread.
    std::atomic<bool>& adb_ready;
    std::atomic<bool>& esptool_ready;
    std::atomic<bool>& coinbox_downloading;
    SharedValue<QString>& esptool_version;
    const ReleaseNames& names;

    // ---- the phones, the tools and the window ---------------------------------------------------
    Bridge* const bridge;
    DeviceTracker* const device;
    PhoneSessions* const sessions;
    Dialogs* const dialogs;
    WidgetKit* const kit;
    OperationStart* const start;
    // The main window: the parent of the pages' dialogs.
    QMainWindow* const root;

    // ---- the frame's calls ----------------------------------------------------------------------
    const std::function<std::pair<QWidget*, QWidget*>(const QString& tab_name)> create_scrollable_tab;
    const std::function<QWidget*(const QString& tab_name)> tab_frame;

    // ---- any thread: the log, worker tasks, the progress row ------------------------------------
    void log(const QString& message, LogLevel level = LogLevel::Info) const { services->log.add(message, level); }
    void run_task(std::function<void()> task) const { services->tasks.run(std::move(task)); }
    // Runs `fn` on the UI thread.
    void post(std::function<void()> fn, int delay_ms = 0) const { services->tasks.post(std::move(fn), delay_ms); }
    void show_progress(const QString& label = QStringLiteral("Working...")) const { services->progress.show(label); }
    void update_progress(double percent) const { services->progress.update(percent); }
    void hide_progress() const { services->progress.hide(); }

    // The session of the phone worked with; null while none is connected. Hold it only for one
    // showing or one operation: a switch points this at another session.
    PhoneSessions::Session session() const { return sessions->current(); }
};
