#pragma once
#include "apps/batch_action.h"

#include <functional>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>

class PageContext;
class Phone;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeView;
class QWidget;
class AppTableModel;
class AppFilterProxy;
struct BackupPackage;

// The Apps page: the phone's apps with their icons, batch actions, backup, restore and APK
// install.
class AppsPage {
public:
    explicit AppsPage(PageContext& m) : m(m) {}

    // ---- building the page (UI thread) -------------------------------------------------------
    void create_apps_tab();
    void create_default_icon();

    // ---- the app list (UI thread, loads and batches on worker tasks) -------------------------
    void load_apps();
    // Empties the list and the table (another phone was taken up).
    void clear_app_list();
    void update_app_list();
    void filter_app_list();
    void select_all_apps();
    void deselect_all_apps();
    QStringList get_selected_packages() const;
    void batch_app_action(BatchAction action);

    // ---- icons ---------------------------------------------------------------------------------
    void fetch_icons_background();
    // Worker thread: the rewritten icon address from the store page, or none.
    std::optional<QString> get_icon_from_play_store(const QString& package_name) const;
    // Worker thread: the cache file of the package, fetched when missing; none on any failure.
    std::optional<QString> download_icon(const QString& package_name, const QString& icon_url) const;
    // Any thread: the file decoded and scaled to 24x24, or none.
    static std::optional<QImage> load_icon_image(const QString& icon_path);
    void update_icon_in_tree(const QString& package_name, const QImage& icon);
    // Any thread: the loaded icon of a package (null image when there is none yet).
    QImage cached_icon(const QString& package) const;

    // ---- backup, restore and APK install ------------------------------------------------------
    void backup_selected_apps();
    void restore_backup();
    void install_apk_file();


    // ---- widgets (UI thread) -----------------------------------------------------------------
    QComboBox* app_filter = nullptr;
    QLineEdit* search_var = nullptr;
    QTreeView* app_tree = nullptr;
    QLabel* app_count_label = nullptr;
    AppTableModel* app_model = nullptr;
    AppFilterProxy* app_proxy = nullptr;
    QImage default_icon;

private:
    void _build_toolbar(QWidget* column);
    void _build_table(QWidget* column);
    void _build_actions(QWidget* column);
    void _load_apps_task(const Phone& phone, const QString& filter);
    void _batch_task(const Phone& phone, BatchAction action, const QStringList& packages);
    void _icon_pass();
    // Network phase for one package; nothing when another pass is fetching it.
    void _fetch_icon(const QString& package);
    void _keep_icon(const QString& package, const QImage& image);
    QString _icon_file(const QString& package) const;
    void _backup_task(const Phone& phone, const QString& folder, const QStringList& packages);
    // True when the package's APKs and data folders all arrived and replaced its earlier copy.
    bool _backup_package(const Phone& phone, const QString& folder, const QString& package);
    bool _backup_data_folders(const Phone& phone, const QString& package_dir, const QString& package);
    void _restore_task(const Phone& phone, const QString& folder);
    bool _restore_package(const Phone& phone, const BackupPackage& pkg);
    void _install_files_task(const Phone& phone, const QStringList& files);

    PageContext& m;

    // Package id -> loaded 24x24 icon; written by icon passes, read by the UI thread.
    mutable std::mutex icon_cache_mutex_;
    QHash<QString, QImage> icon_cache;
    // Packages some icon pass is fetching from the network right now, shared by all passes so
    // that overlapping passes (one per search keystroke) ask the store once per package.
    std::mutex icons_in_flight_mutex_;
    QSet<QString> icons_in_flight;
};
