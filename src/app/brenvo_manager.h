#pragma once
#include "ui/dialogs.h"
#include "app/lazy_page.h"
#include "app/log_file.h"
#include "app/log_level.h"
#include "app/settings.h"
#include "app/shared_value.h"
#include "bridge/phone.h"
#include "bridge/release_names.h"
#include "core/services.h"
#include "device/phone_sessions.h"
#include "ui/page_context.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QMainWindow;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTextEdit;
class QWidget;
class NavButton;

class WidgetKit;
class AboutPage;
class Bridge;
class DeviceTracker;
class PhoneDisplay;
class OperationStart;
class SetupPage;
class AppsPage;
class PermissionsPage;
class SecurityPage;
class CoinboxPage;

// Everything the application object is built with.
struct AppConfig {
    Settings settings;
    Timings timings;
    std::shared_ptr<Dialogs> dialogs;
    ReleaseNames names;
};

// The one application object. It holds the settings and paths, the fields that worker tasks
// share, the frame around the pages (navigation bar, status bar, progress row, log) and one
// object per subsystem; pages and subsystems find each other through it. Each subsystem
// declares its widgets, state and operations in the header of its own folder.
class BrenvoManager : public QObject {
    Q_OBJECT
public:
    BrenvoManager(QMainWindow* root, AppConfig config);
    ~BrenvoManager() override;

    // ---- the services apart from the window (core/services.h), built first ------------------
    QMainWindow* root = nullptr;
    const std::unique_ptr<Services> services;

    // ---- settings and paths (fixed at start; the services' own) -------------------------------
    const Settings& settings;
    const Timings& timings;
    const std::shared_ptr<Dialogs> dialogs;
    const ReleaseNames names;
    const QString& asset_dir;
    const QString& base_dir;
    const QString& tools_dir;
    const QString& esptool_dir;
    const QString& firmware_path;
    const QString& backups_dir;
    const QString& icons_dir;

    // ---- shared fields: written by worker tasks, read from any thread ---------------------------
    std::atomic<bool>& adb_ready;
    std::atomic<bool>& esptool_ready;
    std::atomic<bool>& coinbox_downloading;
    // A session per listed phone (device/phone_sessions.h), made and ended by the device poll.
    const std::unique_ptr<PhoneSessions> sessions = std::make_unique<PhoneSessions>();
    SharedValue<QStringList> sa_versions;
    SharedValue<QStringList> normal_versions;
    // The flashing tool's version line as its version query last read it; empty before.
    SharedValue<QString> esptool_version;

    // ---- the subsystems ------------------------------------------------------------------------
    std::unique_ptr<WidgetKit> kit;
    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<DeviceTracker> device;
    std::unique_ptr<PhoneDisplay> display;
    // The one way pages start an operation on the phone worked with or on the coin box's board
    // (ui/operation_start.h).
    std::unique_ptr<OperationStart> start;
    // What the pages are built with (ui/page_context.h): they get this, not the application
    // object. Built once, before the first page.
    std::unique_ptr<PageContext> context;
    // The Setup page is built with the window; the other pages after its first frame, or when
    // something reaches them first (lazy_page.h).
    std::unique_ptr<SetupPage> setup;
    LazyPage<AppsPage> apps;
    LazyPage<PermissionsPage> permissions;
    LazyPage<SecurityPage> security;
    LazyPage<CoinboxPage> coinbox;
    LazyPage<AboutPage> about;

    // ---- worker tasks and posting to the UI thread -------------------------------------------
    // The services' task runner (core/task_runner.h).
    void run_task(std::function<void()> task) { services->tasks.run(std::move(task)); }
    void post(std::function<void()> fn, int delay_ms = 0) { services->tasks.post(std::move(fn), delay_ms); }
    int running_tasks() const { return services->tasks.running(); }
    // The session of the phone worked with: everything read from it is there. Null while none
    // is connected. A switch points this at another session; hold the pointer only for one
    // showing or one operation.
    PhoneSessions::Session session() const { return sessions->current(); }
    // UI thread: "Error" / "No device connected" when no phone is there.
    bool require_device();
    // UI thread: the phone worked with now, for an operation to hold from start to end
    // (invalid when none is connected).
    Phone take_phone() const;

    // ---- start-up ------------------------------------------------------------------------------
    void initial_setup();
    // Worker task: fetches both version lists into sa_versions / normal_versions, then fills
    // the Setup page's menus.
    void _fetch_all_versions();

    // ---- the frame (UI thread) -------------------------------------------------------------------
    void setup_styles();
    void create_ui();
    void switch_tab(const QString& tab_name);
    // The named page's frame, the page built first when it was not yet (null for no such page).
    QWidget* page_frame(const QString& tab_name);
    // Builds the named page unless it is built (UI thread).
    void ensure_page(const QString& tab_name);
    std::pair<QWidget*, QWidget*> create_scrollable_tab(const QString& tab_name);
    void _check_scrollbar(QScrollArea* scrollable_frame);
    void _setup_scrollbar_autohide(QScrollArea* scrollable_frame);

    QList<NavButton*> tab_buttons;
    QMap<QString, QWidget*> tab_frames;
    QString current_tab;
    QMap<QString, QScrollArea*> _scrollable_tabs;
    QLabel* device_name_label = nullptr;
    // Takes the name label's place while more than one phone is listed (device_display.cpp).
    QComboBox* device_picker = nullptr;
    // Beside the picker: wakes and vibrates the phone chosen.
    QPushButton* identify_button = nullptr;
    QLabel* device_indicator = nullptr;
    QStackedWidget* content_area = nullptr;
    QFrame* progress_frame = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* progress_percent = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* view_log_button = nullptr;
    QPointer<QTextEdit> _log_text;

    // ---- activity log and progress row (any thread; the services' log and progress) ---------
    void log(const QString& message, LogLevel level = LogLevel::Info) { services->log.add(message, level); }
    void show_log_window();
    void show_progress(const QString& label = QStringLiteral("Working...")) { services->progress.show(label); }
    void update_progress(double percent) { services->progress.update(percent); }
    void hide_progress() { services->progress.hide(); }
    std::vector<std::pair<QString, LogLevel>> log_snapshot() const { return services->log.snapshot(); }
    // Every entry with the time it was made.
    std::vector<LogEntry> log_records() const { return services->log.records(); }
    // UI thread: the log as saved and copied, header first (log_file.h).
    QString log_file_contents() const;
    // UI thread: "Save Log..." (file chooser, atomic write) and "Copy" of the log window.
    void save_log(QWidget* parent);
    void copy_log();

Q_SIGNALS:
    // The Setup page's version menus were filled (the lists are in sa_versions / normal_versions).
    void version_menus_populated();

private:
    // After the window's first frame: the pages not built yet, one per turn of the event loop.
    void _build_pages_after_first_frame();
    void _build_next_page();

    bool later_pages_started_ = false;
    // The window's side of the log and the progress row (UI thread, queued in call order).
    void connect_services();
    // The device poll's news to the pages and the phone display (UI thread).
    void connect_device();
    void apply_log_entry(const QString& message, LogLevel level);
    void apply_progress_shown(const QString& label);
    void apply_progress(double percent);
};

// The Setup page still holds the application object: its launcher actions reach the check of
// ui/launcher_check.h through the pages' context.
void when_launcher_installed(BrenvoManager& m, const QList<QWidget*>& hold, std::function<void(const Phone&)> then);
