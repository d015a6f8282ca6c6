#pragma once
#include "app/dialogs.h"
#include "app/lazy_page.h"
#include "app/log_file.h"
#include "app/log_level.h"
#include "app/settings.h"
#include "app/shared_value.h"
#include "apps/app_record.h"
#include "bridge/phone.h"
#include "bridge/release_names.h"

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

    // ---- settings and paths (fixed at start) ------------------------------------------------
    QMainWindow* root = nullptr;
    const Settings settings;
    const Timings timings;
    const std::shared_ptr<Dialogs> dialogs;
    const ReleaseNames names;
    QString asset_dir;
    QString base_dir;
    QString tools_dir;
    QString esptool_dir;
    QString firmware_path;
    QString backups_dir;
    QString icons_dir;

    // ---- shared fields: written by worker tasks, read from any thread ---------------------------
    std::atomic<bool> adb_ready{false};
    std::atomic<bool> esptool_ready{false};
    std::atomic<bool> device_connected{false};
    std::atomic<bool> is_busy{false};
    std::atomic<bool> is_device_owner{false};
    std::atomic<bool> brenvo_installed{false};
    SharedValue<QString> current_device;
    SharedValue<QString> brenvo_flavor;
    SharedValue<QString> device_mode{QStringLiteral("unknown")};
    SharedValue<QMap<QString, QString>> device_info;
    SharedValue<QStringList> sa_versions;
    SharedValue<QStringList> normal_versions;
    SharedValue<QList<AppRecord>> installed_apps;
    // The flashing tool's version line as its version query last read it; empty before.
    SharedValue<QString> esptool_version;

    // ---- the subsystems ------------------------------------------------------------------------
    std::unique_ptr<WidgetKit> kit;
    std::unique_ptr<Bridge> bridge;
    std::unique_ptr<DeviceTracker> device;
    // The Setup page is built with the window; the other pages after its first frame, or when
    // something reaches them first (lazy_page.h).
    std::unique_ptr<SetupPage> setup;
    LazyPage<AppsPage> apps;
    LazyPage<PermissionsPage> permissions;
    LazyPage<SecurityPage> security;
    LazyPage<CoinboxPage> coinbox;
    LazyPage<AboutPage> about;

    // ---- worker tasks and posting to the UI thread -------------------------------------------
    // Starts `task` on a thread of its own. Exit never waits for it.
    void run_task(std::function<void()> task);
    // Runs `fn` on the UI thread after `delay_ms`; posts with equal delay keep their order.
    void post(std::function<void()> fn, int delay_ms = 0);
    // Number of worker tasks still running (tests wait for zero before tearing down).
    int running_tasks() const { return tasks_running_->load(); }
    // UI thread: "Error" / "No device connected" when no phone is there.
    bool require_device();
    // UI thread: the phone worked with now, for an operation to hold from start to end
    // (invalid when none is connected).
    Phone take_phone() const;

    // ---- start-up ------------------------------------------------------------------------------
    void initial_setup();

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

    // ---- activity log and progress row (any thread) ------------------------------------------
    void log(const QString& message, LogLevel level = LogLevel::Info);
    void show_log_window();
    void show_progress(const QString& label = QStringLiteral("Working..."));
    void update_progress(double percent);
    void hide_progress();
    std::vector<std::pair<QString, LogLevel>> log_snapshot() const;
    // Every entry with the time it was made.
    std::vector<LogEntry> log_records() const;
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
    void apply_log_entry(const QString& message, LogLevel level);

    mutable std::mutex log_mutex_;
    std::vector<LogEntry> log_entries_;
    size_t pending_log_posts_ = 0; // entries whose status/log-window update has not run yet
    // Shared with the worker threads so a task that outlives the object can still count down.
    std::shared_ptr<std::atomic<int>> tasks_running_ = std::make_shared<std::atomic<int>>(0);
};
