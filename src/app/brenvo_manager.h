#pragma once
#include "app/dialogs.h"
#include "app/grid_item.h"
#include "app/log_level.h"
#include "app/settings.h"
#include "app/shared_value.h"
#include "bridge/process_runner.h"
#include "bridge/release_names.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
class PhoneCanvas;
class WizardWindow;
struct DeviceStats;

// Everything the application object is built with.
struct AppConfig {
    Settings settings;
    Timings timings;
    std::shared_ptr<Dialogs> dialogs;
    ReleaseNames names;
};

// The one application object: owns the main window's contents, every page and all state.
class BrenvoManager : public QObject {
    Q_OBJECT
public:
    BrenvoManager(QMainWindow* root, AppConfig config);
    ~BrenvoManager() override;

    // ---- settings and paths ------------------------------------------------------------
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

    // ---- shared fields (written by worker tasks, read anywhere) ---------------------------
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
    QString detected_launcher;

    // ---- worker tasks and posting to the UI thread ----------------------------------------
    // Starts `task` on a thread of its own. Exit never waits for it.
    void run_task(std::function<void()> task);
    // Runs `fn` on the UI thread after `delay_ms`; posts with equal delay keep their order.
    void post(std::function<void()> fn, int delay_ms = 0);
    // Number of worker tasks still running (tests wait for zero before tearing down).
    int running_tasks() const { return tasks_running_->load(); }

    // ---- main frame, log and progress -------------------------------------------------------
    void setup_styles();
    void create_ui();
    void switch_tab(const QString& tab_name);
    std::pair<QWidget*, QWidget*> create_scrollable_tab(const QString& tab_name);
    void _check_scrollbar(QScrollArea* scrollable_frame);
    void _setup_scrollbar_autohide(QScrollArea* scrollable_frame);
    void log(const QString& message, LogLevel level = LogLevel::Info);
    void show_log_window();
    void show_progress(const QString& label = QStringLiteral("Working..."));
    void update_progress(double percent);
    void hide_progress();
    std::vector<std::pair<QString, LogLevel>> log_snapshot() const;

    QList<NavButton*> tab_buttons;
    QMap<QString, QWidget*> tab_frames;
    QString current_tab;
    QMap<QString, QScrollArea*> _scrollable_tabs;
    QLabel* device_name_label = nullptr;
    QLabel* device_indicator = nullptr;
    QStackedWidget* content_area = nullptr;
    QFrame* progress_frame = nullptr;
    QProgressBar* progress_bar = nullptr;
    QLabel* progress_percent = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* view_log_button = nullptr;
    QPointer<QTextEdit> _log_text;

    // ---- widget kit -----------------------------------------------------------------------
    void _section_label(QWidget* parent, const QString& text);
    QFrame* _section_frame(QWidget* parent);
    QPushButton* _action_btn(QWidget* parent, const QString& text, std::function<void()> command);
    QPushButton* _big_btn(QWidget* parent, const QString& text, std::function<void()> command);
    // A disc in `color` with the white glyph of `name`, size x size pixels (plain disc for unknown names).
    QImage _draw_icon(const QString& name, const QString& color, int size = 50) const;
    // Places one cell per item in `grid_frame`: row i / cols, column i % cols.
    void _build_icon_grid(QWidget* grid_frame, const QList<GridItem>& items, int cols = 3);
    // Takes the cells of a grid built by _build_icon_grid out of `grid_frame` before a rebuild.
    void _clear_icon_grid(QWidget* grid_frame);
    // The two images of every grid cell that exists, in build order.
    QList<GridCellIcons> _grid_icons;

    // ---- about page -----------------------------------------------------------------------
    void open_website();
    void open_donation();

    // ---- pages ----------------------------------------------------------------------------
    void create_setup_tab();
    void create_apps_tab();
    void create_permissions_tab();
    void create_security_tab();
    void create_coinbox_tab();
    void create_about_tab();

    // ---- start-up -----------------------------------------------------------------------
    void initial_setup();

    // ---- bridge -------------------------------------------------------------------------
    QString get_adb_path() const;
    void check_adb();
    // Throws ToolNotFound("ADB not found"), CommandTimeout or CommandFailed.
    ProcessResult run_adb(const QStringList& args, int timeout_s = 60);

    // ---- downloads, release catalog and platform tools -------------------------------------
    // Saves `url` as `dest_path`; false (and "Download failed: {error}" logged) on any failure,
    // in which case no file is left at `dest_path`. Blocks: worker tasks only. `desc` names the
    // download for the reader of the code ("ADB", "APK", ...). `progress_callback` gets the
    // percentage once per block, only when the server announced the length.
    bool download_file(const QString& url, const QString& dest_path, const QString& desc,
                       const std::function<void(double)>& progress_callback = {});
    // The release catalog's newest versions (blocking; fallbacks on any failure).
    QString get_latest_firmware_version() const;
    std::optional<QString> get_latest_apk_version() const;
    std::optional<QString> get_latest_normal_apk_version() const;
    // Every version on the listing, newest first; empty on any failure.
    QStringList get_all_apk_versions() const;
    QStringList get_all_normal_apk_versions() const;
    // Worker task: fetches both lists into sa_versions / normal_versions, then posts the menus.
    void _fetch_all_versions();
    // UI thread: puts the lists into the version menus (those that exist) and selects the newest.
    void _populate_version_menus(const QStringList& sa, const QStringList& normal);
    // One platform-tools attempt on the calling worker thread; adb_ready tells the outcome.
    // Attempts from several threads run one after the other.
    void _download_adb_sync();
    // Worker task started by initial_setup: one attempt with the progress row and a closing line.
    void _auto_download_adb();

    // Built by the Setup page; filled here once the version lists arrive.
    QComboBox* sa_version_menu = nullptr;
    QComboBox* normal_version_menu = nullptr;
    QLabel* sa_version_loading = nullptr;
    QLabel* normal_version_loading = nullptr;
    // The selected menu entries ("v4.2.0"); UI thread only.
    QString selected_sa_version;
    QString selected_normal_version;

Q_SIGNALS:
    // _populate_version_menus has run (the lists are in sa_versions / normal_versions).
    void version_menus_populated();

private:
    std::mutex adb_download_mutex_;

public:
    // ---- device tracking ----------------------------------------------------------------
    void auto_detect_device();
    void _on_device_connected();
    void get_device_info();
    void _fetch_device_stats();
    void update_device_display();
    // The phone panel's waiting line (the prompt while only unauthorised phones are listed).
    void set_waiting_text(const QString& text);
    QString waiting_text;
    // Card update for one statistics read, and the cards' texts for no phone.
    void _show_device_stats(const DeviceStats& stats);
    void _clear_device_cards();
    bool check_brenvo_installed();
    bool check_device_owner();
    QString check_device_owner_eligible();
    QString detect_device_mode();
    void update_setup_install_state();

    // ---- setup page -----------------------------------------------------------------------
    void _apply_setup_install_state();
    void _apply_device_mode_ui();
    void _rebuild_configure_grid(const QString& mode);
    void _rebuild_adv_grid(const QString& mode);

    // Phone panel.
    PhoneCanvas* phone_canvas = nullptr;
    QPixmap _phone_mockup_image;
    int _screen_cx = 130;
    int _screen_cy = 260;
    int _phone_title_id = 0;
    int _phone_steps_id = 0;
    int waiting_label_id = 0;
    int _phone_connected_icon_id = 0;
    int _phone_device_name_id = 0;
    int _phone_device_details_id = 0;
    int _phone_serial_id = 0;
    int _phone_app_version_id = 0;

    // Right column.
    QWidget* setup_swap_container = nullptr;
    QWidget* no_device_section = nullptr;
    QWidget* install_section = nullptr;
    QLabel* mode_status_label = nullptr;
    QFrame* install_superadmin_card = nullptr;
    QFrame* install_normal_card = nullptr;
    QWidget* configure_section = nullptr;
    QWidget* configure_grid = nullptr;
    QWidget* adv_options_container = nullptr;
    QLabel* adv_options_label = nullptr;
    QWidget* adv_grid = nullptr;
    QProgressBar* storage_int_bar = nullptr;
    QLabel* storage_int_avail = nullptr;
    QLabel* storage_int_total = nullptr;
    QProgressBar* storage_ram_bar = nullptr;
    QLabel* storage_ram_avail = nullptr;
    QLabel* storage_ram_total = nullptr;
    QProgressBar* battery_bar = nullptr;
    QLabel* battery_label = nullptr;

    // The grids' item lists, built once with the page.
    QList<GridItem> _configure_normal_items;
    QList<GridItem> _configure_superadmin_items;
    QList<GridItem> _adv_normal_items;
    QList<GridItem> _adv_superadmin_items;
    QList<GridItem> _adv_common_items;

    // Started by the page's buttons and grid items.
    void start_install();
    void start_install_normal();
    void close_brenvo_app();
    void uninstall_brenvo();
    void restore_default_launcher();
    void set_device_owner();
    void set_as_home_launcher();
    void reboot_device();
    void factory_reset_device();
    void toggle_default_launcher(bool enable);

    // ---- install wizards and launcher app actions ------------------------------------------
    // True while an install wizard of either kind is open (UI thread only).
    bool _wizard_open = false;
    // The open wizard's window; null once it was closed.
    QPointer<WizardWindow> _wizard;
    void _wizard_reboot(WizardWindow* wizard);
    void remove_device_owner();
    // Wrapped around every install; run on the caller's worker task.
    void disable_app_verification();
    void enable_app_verification();
    // Launcher-presence checks (the second runs on the UI thread and shows its own error box).
    bool is_app_installed(const QString& package = QString::fromLatin1("com.halvencor.brenvolauncher"));
    bool check_app_installed();
    // Stock home apps present on the phone, in list order (blocking).
    QStringList get_installed_launchers();

private:
    void open_install_wizard(bool super_admin);
    void run_install_wizard(QPointer<WizardWindow> window, bool super_admin, const QString& version,
                            const QString& url, const QString& local_path);
    // "Error" / "No device connected" when no phone is there.
    bool require_device();
    // Asks the launcher to give up device owner, waits, and checks again; true while it still is.
    bool clear_device_owner_and_recheck();
    // Sends "reboot" and logs "Reboot command sent"; false (nothing more logged) when it could not run.
    bool send_reboot();

    void detect_devices_worker();
    void schedule_next_poll();
    void apply_log_entry(const QString& message, LogLevel level);

    mutable std::mutex log_mutex_;
    std::vector<std::pair<QString, LogLevel>> log_entries_;
    size_t pending_log_posts_ = 0; // entries whose status/log-window update has not run yet
    // Shared with the worker threads so a task that outlives the object can still count down.
    std::shared_ptr<std::atomic<int>> tasks_running_ = std::make_shared<std::atomic<int>>(0);
};
