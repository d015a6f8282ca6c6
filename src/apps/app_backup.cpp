// Copying the selected apps (APK files, obb and data folders) off the phone into a folder.
#include "app/brenvo_manager.h"
#include "apps/apps_page.h"
#include "apps/backup_layout.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/package_name.h"

#include <QDir>
#include <QMainWindow>
#include <QFileInfo>

namespace {
// Creates `path` with its parents; throws with the reason when it cannot.
void make_folder(const QString& path)
{
    if (!QDir().mkpath(path))
        throw std::runtime_error(QStringLiteral("cannot create folder %1").arg(QDir::toNativeSeparators(path)).toStdString());
}
} // namespace

void AppsPage::backup_selected_apps()
{
    if (!m.require_device())
        return;
    const QStringList packages = get_selected_packages();
    if (packages.isEmpty()) {
        m.dialogs->info(m.root, QStringLiteral("Info"), QStringLiteral("No apps selected"));
        return;
    }
    const QString folder = m.dialogs->choose_folder(m.root, QStringLiteral("Select backup folder"));
    if (folder.isEmpty())
        return;
    const Phone phone = m.take_phone();
    m.run_task([this, phone, folder, packages] { _backup_task(phone, folder, packages); });
}

void AppsPage::_backup_task(const Phone& phone, const QString& folder, const QStringList& packages)
{
    int ok = 0;
    int failed = 0;
    for (const QString& package : packages) {
        if (phone.stopped()) {
            ++failed;
            continue;
        }
        m.log(QStringLiteral("Backing up: %1...").arg(package));
        if (_backup_package(phone, folder, package, failed))
            ++ok;
    }
    m.log(QStringLiteral("Backup: %1 ok, %2 failed").arg(ok).arg(failed),
          failed == 0 ? LogLevel::Success : LogLevel::Warning);
    if (ok > 0) {
        m.post([this, ok, folder] {
            m.dialogs->info(m.root, QStringLiteral("Backup Complete"),
                            QStringLiteral("Backed up %1 app(s) to:\n%2").arg(ok).arg(folder));
        });
    }
}

// One package: its APK files, then its data folders. True when its APKs were all copied;
// `failed` counts it when they were not, or when a data folder could not be copied.
bool AppsPage::_backup_package(const Phone& phone, const QString& folder, const QString& package, int& failed)
{
    // The package id names a folder inside the chosen one: only real ids, nothing like "../x".
    if (!is_valid_package_name(package)) {
        m.log(QStringLiteral("Failed %1: not a package name").arg(package), LogLevel::Error);
        ++failed;
        return false;
    }
    const QString package_dir = QDir(folder).filePath(package);
    try {
        const ProcessResult listed = m.bridge->run_adb(phone, {"shell", "pm", "path", package});
        const QStringList paths = listed.exit_code == 0 ? apk_paths(listed.stdout_text) : QStringList();
        if (paths.isEmpty()) {
            ++failed;
            return false;
        }
        make_folder(package_dir);
        for (const QString& path : paths) {
            const QString local = QDir(package_dir).filePath(path.section(QLatin1Char('/'), -1));
            if (m.bridge->run_adb(phone, {"pull", path, QDir::toNativeSeparators(local)}, 120).exit_code != 0) {
                ++failed;
                return false;
            }
        }
        m.log(QStringLiteral("Backed up: %1 (%2 apk(s))").arg(package).arg(paths.size()), LogLevel::Success);
    } catch (const std::exception& e) {
        log_failure(m, QStringLiteral("Failed %1: ").arg(package), e);
        ++failed;
        return false;
    }
    _backup_data_folders(phone, package_dir, package, failed);
    return true;
}

void AppsPage::_backup_data_folders(const Phone& phone, const QString& package_dir, const QString& package, int& failed)
{
    try {
        for (const QString& kind : data_folder_kinds()) {
            const QString on_phone = phone_data_folder(kind, package);
            const ProcessResult ls = m.bridge->run_adb(phone, {"shell", "ls", on_phone});
            if (ls.exit_code != 0 || ls.stderr_text.contains(QLatin1String("No such file")))
                continue;
            const QString local = QDir(package_dir).filePath(kind);
            make_folder(local);
            const ProcessResult pulled =
                m.bridge->run_adb(phone, {"pull", on_phone + QStringLiteral("/."), QDir::toNativeSeparators(local)}, 300);
            if (pulled.exit_code != 0)
                throw std::runtime_error(pulled.combined().trimmed().toStdString());
        }
    } catch (const std::exception& e) {
        // The APKs stay; the package also counts as failed, so the summary's two numbers may
        // add up to more than the packages.
        log_failure(m, QStringLiteral("Failed %1: ").arg(package), e, LogLevel::Warning);
        ++failed;
    }
}
