#include "apps/backup_layout.h"

#include <QDir>

QStringList apk_paths(const QString& pm_path_output)
{
    QStringList paths;
    for (const QString& raw : pm_path_output.trimmed().split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("package:")))
            line = line.mid(8);
        if (!line.isEmpty())
            paths << line;
    }
    return paths;
}

namespace {
QStringList apk_files(const QDir& dir)
{
    QStringList files;
    for (const QString& name : dir.entryList({QStringLiteral("*.apk")}, QDir::Files, QDir::Unsorted))
        files << dir.filePath(name);
    return files;
}
} // namespace

QList<BackupPackage> find_backup_packages(const QString& folder)
{
    const QDir top(folder);
    QList<BackupPackage> found;
    for (const QString& name : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        // A package folder's own data copies hold app files, never APKs to install.
        if (data_folder_kinds().contains(name))
            continue;
        const QDir sub(top.filePath(name));
        const QStringList apks = apk_files(sub);
        if (!apks.isEmpty())
            found.append({name, sub.path(), apks});
    }
    if (found.isEmpty()) {
        const QStringList apks = apk_files(top);
        if (!apks.isEmpty())
            found.append({top.dirName(), top.path(), apks});
    }
    return found;
}

QString phone_data_folder(const QString& kind, const QString& package)
{
    return QStringLiteral("/sdcard/Android/%1/%2").arg(kind, package);
}

QStringList data_folder_kinds()
{
    return {QStringLiteral("obb"), QStringLiteral("data")};
}

QStringList install_args(const QStringList& apks, bool bypass)
{
    QStringList args{apks.size() > 1 ? QStringLiteral("install-multiple") : QStringLiteral("install"),
                     QStringLiteral("-r")};
    if (bypass)
        args << QStringLiteral("--bypass-low-target-sdk-block");
    return args + apks;
}

InstallOutcome install_outcome(const QString& answer)
{
    // A refusal still prints "Performing Streamed Install" on stdout and the failure on stderr
    // (tests/fixtures/android/adb-install.verification-failure*.txt), so the joined text is read.
    if (answer.contains(QLatin1String("Success")))
        return InstallOutcome::Success;
    if (answer.contains(QLatin1String("INSTALL_FAILED_VERIFICATION_FAILURE")))
        return InstallOutcome::NeedsBypass;
    if (answer.contains(QLatin1String("INSTALL_FAILED_MISSING_SPLIT")))
        return InstallOutcome::MissingSplit;
    return InstallOutcome::Failed;
}
