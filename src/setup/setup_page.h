#pragma once
#include "ui/grid_item.h"
#include "device/device_mode.h"

#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class PageContext;
class Phone;
class QComboBox;
class QFrame;
class QLabel;
class QProgressBar;
class QVBoxLayout;
class QWidget;
class PhoneCanvas;
class QPushButton;
class WizardWindow;
class RackWindow;
class RecipeEditor;
struct ApkSource;
struct InstallWizardPlan;
struct RackRun;
struct PickedRecipe;
struct RecipeReportRow;

// The Setup page (phone panel, the three swapped sections, the device cards and the command
// grids), the two install wizards and the single actions on the launcher app and the phone.
class SetupPage {
public:
    explicit SetupPage(PageContext& m) : m(m) {}

    // The Security page's actions this page offers too, handed in by the frame: the guided
    // factory reset, and switching the launcher off as the home app.
    std::function<void()> guided_factory_reset;
    std::function<void(bool)> toggle_default_launcher;
    // The frame's side of the phone picture: its "Retry download" of adb, and the news that the
    // version menus were filled.
    std::function<void()> retry_adb_download;
    std::function<void()> version_menus_filled;

    // ---- building and showing the page (UI thread) ------------------------------------------
    void create_setup_tab();
    void _apply_setup_install_state();
    void _apply_device_mode_ui();
    void _rebuild_configure_grid(DeviceMode mode);
    void _rebuild_adv_grid(DeviceMode mode);
    // Whether the phone worked with is its launcher's device owner (false without a phone).
    bool phone_is_device_owner() const;
    // Puts the version lists into the menus and selects the newest.
    void _populate_version_menus(const QStringList& sa, const QStringList& normal);

    // Phone panel.
    PhoneCanvas* phone_canvas = nullptr; // holds the phone picture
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
    // While adb is missing after a failed download: "Retry download" beside the waiting text and
    // what else works under the phone.
    QPushButton* retry_adb_btn = nullptr;
    QLabel* adb_advice_label = nullptr;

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

    // Version menus; the selected entries ("v4.2.0").
    QComboBox* sa_version_menu = nullptr;
    QComboBox* normal_version_menu = nullptr;
    QLabel* sa_version_loading = nullptr;
    QLabel* normal_version_loading = nullptr;
    QString selected_sa_version;
    QString selected_normal_version;

    // The grids' item lists, built once with the page.
    QList<GridItem> _configure_normal_items;
    QList<GridItem> _configure_superadmin_items;
    QList<GridItem> _adv_normal_items;
    QList<GridItem> _adv_superadmin_items;
    QList<GridItem> _adv_common_items;

    // ---- install wizards -----------------------------------------------------------------------
    void start_install();
    void start_install_normal();
    // True while an install wizard of either kind is open (UI thread only).
    bool _wizard_open = false;
    // The open wizard's window; null once it was closed.
    QPointer<WizardWindow> _wizard;
    void _wizard_reboot(WizardWindow* wizard, const Phone& phone);
    // Runs of a wizard still going, whether or not its window is open (UI thread only).
    int _wizard_running = 0;
    // Where the launcher build of `version` comes from and its local file name.
    ApkSource launcher_apk_source(bool super_admin, const QString& version) const;

    // ---- provisioning several phones (setup/rack.cpp) ------------------------------------------
    // "Provision several phones...", above the sections while two or more phones are ready.
    QPushButton* rack_button = nullptr;
    void show_rack_entry(bool shown);
    // Opens the rack window for every ready phone, or shows the one kept while its phones work;
    // nothing while a wizard is open, and refused (logged) while a run works on one of the phones.
    void open_rack();
    // Phone runs of the rack still going (UI thread only); the wizard does not open meanwhile.
    int _rack_running = 0;
    QPointer<RackWindow> _rack;
    // Shows what the session of one row's phone read for the rack (read once per session, again
    // with `again`). `tick`: the row is ticked for the mode chosen (the first showing; a read
    // after a run leaves the operator's ticks).
    void show_rack_phone(const std::shared_ptr<RackRun>& rack, int row, bool tick = true, bool again = false);
    // The report of a rack run with a recipe: a row per phone as it ends, the CSV written into
    // the reports folder once the last one has, and "Export report..." to save it elsewhere.
    void add_rack_report_row(const std::shared_ptr<RackRun>& rack, int row, const std::optional<PickedRecipe>& recipe,
                             const std::optional<RecipeReportRow>& recipe_row, const QString& end_text);
    void write_rack_report(const std::shared_ptr<RackRun>& rack);
    void export_rack_report(const std::shared_ptr<RackRun>& rack);

    // ---- kiosk recipes (setup/recipe_actions.cpp) ---------------------------------------------
    // "Capture recipe..." and "Apply recipe...", beside the rack's entry.
    QPushButton* capture_recipe_button = nullptr;
    QPushButton* apply_recipe_button = nullptr;
    // The data folder's "recipes" and "reports" folders.
    QString recipes_dir() const;
    QString reports_dir() const;
    // Reads the phone shown into a recipe on a worker task, then opens the editor over `parent`.
    void start_recipe_capture(QWidget* parent);
    // Asks which saved recipe, then applies it to the phone shown and writes its report.
    void apply_recipe_to_current();
    // The editor last opened; null once it was closed.
    QPointer<RecipeEditor> _recipe_editor;

    // ---- launcher app actions --------------------------------------------------------------
    void close_brenvo_app();
    void uninstall_brenvo();
    void restore_default_launcher();
    void set_device_owner();
    void set_as_home_launcher();
    void reboot_device();
    void factory_reset_device();
    void remove_device_owner();

private:
    // Builders of the page, one per section, in screen order.
    QWidget* _build_phone_panel(QWidget* columns);
    void _build_adb_missing(QVBoxLayout* left_lay);
    void _build_getting_started(QWidget* parent);
    void _build_installation(QWidget* parent);
    void _build_configure(QWidget* parent);
    void _build_device_info(QWidget* right);
    void _build_commands(QWidget* right);
    void _build_grid_items();

    void open_install_wizard(bool super_admin);
    std::function<void(const Phone&)> wizard_run_for(const Phone& phone, bool super_admin);
    void _build_rack_entry(QWidget* right);
    void _build_recipe_entry(QWidget* right);
    void start_rack(const std::shared_ptr<RackRun>& rack, const QList<int>& rows);
    void reboot_rack(const std::shared_ptr<RackRun>& rack);
    bool may_close_rack(const std::shared_ptr<RackRun>& rack);
    WizardWindow* open_wizard_window(const InstallWizardPlan& plan, const Phone& phone);
    bool may_close_wizard(WizardWindow* w, const QString& serial, bool working, std::atomic<bool>& stop);
    // The tasks of "Enable Superadmin" and "Factory Reset" (worker tasks).
    void make_device_owner(const Phone& phone);
    void send_factory_reset(const Phone& phone);
    // Capture recipe's task, and Apply recipe's questions (the task to run, or empty).
    void read_recipe_from(const Phone& phone, const QPointer<QWidget>& over);
    std::function<void(const Phone&)> recipe_task_for(const Phone& phone);
    // Sends "reboot" and logs "{prefix}Reboot command sent" when the bridge took it; otherwise
    // logs "{prefix}Reboot failed: {reason}" (an error; nothing more for a phone that left, whose
    // line the runner wrote) and returns the reason. Empty when sent. Any thread.
    QString send_reboot(const Phone& phone, const QString& prefix = QString());

    PageContext& m;
};
