#include "core/services.h"
#include "app/data_dir.h"

#include <QCoreApplication>
#include <QDir>

DataPaths DataPaths::compute(const Settings& settings, const QString& firmware_filename)
{
    DataPaths p;
    const QString program_dir = QCoreApplication::applicationDirPath();
    p.asset_dir = QDir(settings.asset_dir.isEmpty() ? program_dir : settings.asset_dir).absolutePath();
    if (settings.base_dir.isEmpty()) {
        // The installed program never probes its system folder (root could write there).
        const bool writable = !settings.packaged && is_writable_dir(program_dir);
        p.base_dir = choose_data_dir(program_dir, writable, settings.packaged, user_data_dir()).path;
    } else {
        p.base_dir = QDir(settings.base_dir).absolutePath();
    }
    const QDir base(p.base_dir);
    p.tools_dir = base.filePath(QStringLiteral("platform-tools"));
    p.esptool_dir = base.filePath(QStringLiteral("esptool"));
    p.firmware_path = base.filePath(firmware_filename);
    p.backups_dir = base.filePath(QStringLiteral("backups"));
    p.icons_dir = base.filePath(QStringLiteral("icons_cache"));
    return p;
}

Services::Services(Settings settings_in, Timings timings_in, const QString& firmware_filename)
    : settings(std::move(settings_in)),
      timings(timings_in),
      paths(DataPaths::compute(settings, firmware_filename))
{
    // One level each; a missing base_dir is the operator's problem, reported by the first download.
    QDir().mkdir(paths.backups_dir);
    QDir().mkdir(paths.icons_dir);
}
