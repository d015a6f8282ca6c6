#include "app/brenvo_manager.h"
#include "app/about_page.h"
#include "app/data_dir.h"
#include "app/startup_steps.h"
#include "app/widget_kit.h"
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

namespace {
QString program_dir()
{
    return QCoreApplication::applicationDirPath();
}
} // namespace

BrenvoManager::BrenvoManager(QMainWindow* root_window, AppConfig config)
    : QObject(root_window),
      root(root_window),
      settings(std::move(config.settings)),
      timings(config.timings),
      dialogs(config.dialogs ? config.dialogs : std::make_shared<QtDialogs>()),
      names(std::move(config.names))
{
    StartupSteps steps;
    steps.next("data folder");
    root->setWindowTitle(QString::fromLatin1(APP_NAME));
    root->resize(950, 700);
    root->setMinimumSize(850, 600);

    asset_dir = QDir(settings.asset_dir.isEmpty() ? program_dir() : settings.asset_dir).absolutePath();
    if (settings.base_dir.isEmpty()) {
        // The installed program never probes its system folder (root could write there).
        const QString dir = program_dir();
        const bool writable = !settings.packaged && is_writable_dir(dir);
        base_dir = choose_data_dir(dir, writable, settings.packaged, user_data_dir()).path;
    } else {
        base_dir = QDir(settings.base_dir).absolutePath();
    }
    const QDir base(base_dir);
    tools_dir = base.filePath(QStringLiteral("platform-tools"));
    esptool_dir = base.filePath(QStringLiteral("esptool"));
    firmware_path = base.filePath(names.firmware_filename);
    backups_dir = base.filePath(QStringLiteral("backups"));
    icons_dir = base.filePath(QStringLiteral("icons_cache"));
    // One level each; a missing base_dir is the operator's problem, reported by the first download.
    QDir().mkdir(backups_dir);
    QDir().mkdir(icons_dir);

    steps.next("subsystems");
    kit = std::make_unique<WidgetKit>();
    bridge = std::make_unique<Bridge>(*this);
    device = std::make_unique<DeviceTracker>(*this);
    setup = std::make_unique<SetupPage>(*this);
    apps.reset(std::make_unique<AppsPage>(*this), [](AppsPage& p) { p.create_apps_tab(); });
    permissions.reset(std::make_unique<PermissionsPage>(*this), [](PermissionsPage& p) { p.create_permissions_tab(); });
    security.reset(std::make_unique<SecurityPage>(*this), [](SecurityPage& p) { p.create_security_tab(); });
    // The flashing tool is looked for with the window, not when its page is built: the flag is
    // the program's, and the page takes its form from it.
    auto coinbox_page = std::make_unique<CoinboxPage>(*this);
    coinbox_page->check_esptool();
    coinbox.reset(std::move(coinbox_page), [](CoinboxPage& p) { p.create_coinbox_tab(); });
    about.reset(std::make_unique<AboutPage>(*this), [](AboutPage& p) { p.create_about_tab(); });

    steps.next("styles");
    setup_styles();
    steps.end(); // the frame and each page are steps of their own
    // The grids' icons wait until the window is up (initial_setup): its first frame shows none.
    kit->icons.hold();
    create_ui();

    QTimer::singleShot(timings.initial_setup_ms, this, [this] { initial_setup(); });
    QTimer::singleShot(timings.first_poll_ms, this, [this] { device->auto_detect_device(); });
}

BrenvoManager::~BrenvoManager() = default;

void BrenvoManager::run_task(std::function<void()> task)
{
    auto counter = tasks_running_;
    counter->fetch_add(1);
    std::thread([counter, task = std::move(task)] {
        try {
            task();
        } catch (...) {
            // A worker task reports through the log; anything it did not catch ends it quietly.
        }
        counter->fetch_sub(1);
    }).detach();
}

void BrenvoManager::post(std::function<void()> fn, int delay_ms)
{
    if (delay_ms <= 0) {
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, fn = std::move(fn), delay_ms] { QTimer::singleShot(delay_ms, this, fn); },
        Qt::QueuedConnection);
}

Phone BrenvoManager::take_phone() const
{
    return device_connected ? Phone(current_device.get()) : Phone();
}

bool BrenvoManager::require_device()
{
    if (device_connected)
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
    const bool found = adb_ready;
    if (!found)
        log(QStringLiteral("ADB not found - downloading automatically..."));
    else
        log(QStringLiteral("Ready"), LogLevel::Success);
    // Before the download starts, so its lines follow this one.
    log(QStringLiteral("Data folder: %1").arg(QDir::toNativeSeparators(base_dir)));
    if (!found)
        run_task([this] { bridge->_auto_download_adb(); });
    run_task([this] { bridge->_fetch_all_versions(); });
}
