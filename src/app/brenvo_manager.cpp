/*
 * Puts the main window's program together: the constructor builds the services, the device tracker
 * and the pages, then ties them with callbacks and signals, so the pages need not know each other.
 * Device news travels from the tracker's signals through lambdas to the page or display concerned.
 * Slow start-up work is left to two timers that fire once the event loop runs. Tasks started from
 * there post their widget work back instead of touching the pages themselves.
 */
#include "app/brenvo_manager.h"
#include "app/about_page.h"
#include "ui/launcher_check.h"
#include "ui/operation_start.h"
#include "app/phone_display.h"
#include "app/startup_steps.h"
#include "ui/widget_kit.h"
#include "apps/apps_page.h"
#include "bridge/bridge.h"
#include "coinbox/coinbox_page.h"
#include "device/device_tracker.h"
#include "permissions/permissions_page.h"
#include "security/security_page.h"
#include "setup/setup_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QMetaObject>
#include <QTimer>
#include <thread>

// Members are initialised in the order the class declares them, so services must be declared
// before those read from it. Settings are taken from services because config.settings has been
// moved away by then; config.names may be moved only after its firmware_filename was passed on. A
// config without dialogs gets QtDialogs.
BrenvoManager::BrenvoManager(QMainWindow* root_window, AppConfig config)
    : QObject(root_window),
      root(root_window),
      services(std::make_unique<Services>(std::move(config.settings), config.timings, config.names.firmware_filename)),
      settings(services->settings),
      timings(services->timings),
      dialogs(config.dialogs ? config.dialogs : std::make_shared<QtDialogs>()),
      names(std::move(config.names)),
      asset_dir(services->paths.asset_dir),
      base_dir(services->paths.base_dir),
      tools_dir(services->paths.tools_dir),
      esptool_dir(services->paths.esptool_dir),
      firmware_path(services->paths.firmware_path),
      backups_dir(services->paths.backups_dir),
      icons_dir(services->paths.icons_dir),
      adb_ready(services->adb_ready),
      esptool_ready(services->esptool_ready),
      coinbox_downloading(services->coinbox_downloading)
{
    StartupSteps steps;
    steps.next("data folder");
    root->setWindowTitle(QString::fromLatin1(APP_NAME));
    root->resize(950, 700);
    root->setMinimumSize(850, 600);
    // Connected before the subsystems exist, so that what they log while being built is queued for
    // the widgets instead of missed.
    connect_services();

    steps.next("subsystems");
    // The order counts: the tracker takes the bridge by dereference, and the page context below
    // dereferences kit, bridge, device and start, so each must exist by then.
    kit = std::make_unique<WidgetKit>();
    bridge = std::make_unique<Bridge>(*services);
    device = std::make_unique<DeviceTracker>(*services, *bridge, *sessions);
    display = std::make_unique<PhoneDisplay>(*this);
    start = std::make_unique<OperationStart>(*services, *dialogs, root, [this] { return take_phone(); }, sessions.get());
    FrameCalls frame;
    frame.create_scrollable_tab = [this](const QString& tab_name) { return create_scrollable_tab(tab_name); };
    frame.tab_frame = [this](const QString& tab_name) { return tab_frames.value(tab_name); };
    context = std::make_unique<PageContext>(PageContext::Parts{
        *services, *bridge, *device, *sessions, *dialogs, *kit, *start, root, names, esptool_version, std::move(frame)});
    // A page offers another page's action through what the frame hands it, not by reaching it.
    setup = std::make_unique<SetupPage>(*context);
    // These callbacks capture this and look up the target when called. That is why setup can refer
    // to security, which is filled only further down; calling one during construction would be too
    // early.
    setup->retry_adb_download = [this] { display->retry_adb_download(); };
    setup->version_menus_filled = [this] { emit version_menus_populated(); };
    setup->guided_factory_reset = [this] { security->sa_factory_reset(); };
    setup->toggle_default_launcher = [this](bool enable) { security->toggle_default_launcher(enable); };
    apps.reset(std::make_unique<AppsPage>(*context), [](AppsPage& p) { p.create_apps_tab(); });
    auto permissions_page = std::make_unique<PermissionsPage>(*context);
    // The callback is set before the move, since permissions_page is empty afterwards.
    permissions_page->set_as_home_launcher = [this] { setup->set_as_home_launcher(); };
    permissions.reset(std::move(permissions_page), [](PermissionsPage& p) { p.create_permissions_tab(); });
    auto security_page = std::make_unique<SecurityPage>(*context);
    security_page->remove_device_owner = [this] { setup->remove_device_owner(); };
    security.reset(std::move(security_page), [](SecurityPage& p) { p.create_security_tab(); });
    // The flashing tool is looked for with the window, not when its page is built: the flag is
    // the program's, and the page takes its form from it.
    auto coinbox_page = std::make_unique<CoinboxPage>(*context);
    coinbox_page->check_esptool();
    coinbox.reset(std::move(coinbox_page), [](CoinboxPage& p) { p.create_coinbox_tab(); });
    about.reset(std::make_unique<AboutPage>(*context), [](AboutPage& p) { p.create_about_tab(); });

    connect_device();

    steps.next("styles");
    setup_styles();
    steps.end(); // the frame and each page are steps of their own
    // The grids' icons wait until the window is up (initial_setup): its first frame shows none.
    kit->icons.hold();
    create_ui();

    // With this as context, a timer still pending when the manager is destroyed does not fire.
    QTimer::singleShot(timings.initial_setup_ms, this, [this] { initial_setup(); });
    QTimer::singleShot(timings.first_poll_ms, this, [this] { device->auto_detect_device(); });
}

// Defaulted here because deleting what a unique_ptr holds needs the complete type.
BrenvoManager::~BrenvoManager() = default;

// Forwards to the overload that takes the page context, so the manager must be fully constructed.
void when_launcher_installed(BrenvoManager& m, const QList<QWidget*>& hold, std::function<void(const Phone&)> then)
{
    when_launcher_installed(*m.context, hold, std::move(then));
}

// Handed to start as a callback, so the phone is asked of the tracker at the moment of the call,
// not remembered from construction.
Phone BrenvoManager::take_phone() const
{
    return device->current_phone();
}

// Having this as receiver makes the lambdas run in the manager's thread, even if the tracker emits
// from another one.
void BrenvoManager::connect_device()
{
    DeviceTracker* d = device.get();
    connect(d, &DeviceTracker::phone_taken_up, this, [this](bool another_phone) {
        // The list of a plain replug stays; another phone's apps are not this one's.
        if (another_phone)
            apps->clear_app_list();
        // Outside the condition, so it happens for a replugged phone as well.
        security->await_phone_status();
    });
    connect(d, &DeviceTracker::phone_forgotten, this, [this] {
        security->forget_phone();
        setup->_apply_setup_install_state();
    });
    connect(d, &DeviceTracker::owner_status_read, this, [this] { security->update_security_tab_status(); });
    connect(d, &DeviceTracker::install_state_read, this, [this] { setup->_apply_setup_install_state(); });
    connect(d, &DeviceTracker::display_changed, this, [this] { display->update_device_display(); });
    connect(d, &DeviceTracker::adb_missing, this, [this] { display->show_adb_state(); });
    connect(d, &DeviceTracker::waiting_text_changed, this, [this](const QString& text) { display->set_waiting_text(text); });
    connect(d, &DeviceTracker::stats_read, this, [this](const DeviceStats& stats) { display->_show_device_stats(stats); });
}

// Tells the user itself when there is no session, so a caller getting false only has to return.
bool BrenvoManager::require_device()
{
    if (session())
        return true;
    dialogs->error(root, QStringLiteral("Error"), QStringLiteral("No device connected"));
    return false;
}

void BrenvoManager::initial_setup()
{
    kit->icons.release();
    log(QStringLiteral("%1 v%2").arg(QString::fromLatin1(APP_NAME), QString::fromLatin1(APP_VERSION)));
    log(QStringLiteral("Platform: %1").arg(platform_system(settings)));
    bridge->check_adb();
    // Read once after the check, so the message and the decision to download rest on the same
    // answer.
    const bool found = adb_ready;
    if (!found)
        log(QStringLiteral("ADB not found - downloading automatically..."));
    else
        log(QStringLiteral("Ready"), LogLevel::Success);
    // Before the download starts, so its lines follow this one.
    log(QStringLiteral("Data folder: %1").arg(QDir::toNativeSeparators(base_dir)));
    if (!found)
        run_task([this] { bridge->_auto_download_adb(); });
    // Started whether or not ADB was found.
    run_task([this] { _fetch_all_versions(); });
}

// Stores both lists before posting, so whatever reacts to the filled menus finds them already set.
// The lambda holds its own copies, as this function may have returned when it runs.
void BrenvoManager::_fetch_all_versions()
{
    const QStringList sa = bridge->get_all_apk_versions();
    const QStringList normal = bridge->get_all_normal_apk_versions();
    sa_versions.set(sa);
    normal_versions.set(normal);
    post([this, sa, normal] { setup->_populate_version_menus(sa, normal); });
}
