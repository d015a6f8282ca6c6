#include "apps/backup_layout.h"

#include "bridge/answer_lines.h"
#include "bridge/package_answers.h"

#include <QDir>
#include <QRegularExpression>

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
    for (const QString& name : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted)) {
        // A package folder's own data copies hold app files, never APKs to install; a folder
        // whose name starts with a dot is a backup cut short, never a package id.
        if (data_folder_kinds().contains(name) || name.startsWith(QLatin1Char('.')))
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

QString staging_folder(const QString& backup_folder, const QString& package)
{
    return QDir(backup_folder).filePath(QStringLiteral(".%1.incoming").arg(package));
}

bool folder_has_content(const QString& path)
{
    const QDir dir(path);
    return dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

bool replace_package_folder(const QString& staging_dir, const QString& package_dir, QString& why)
{
    QDir old(package_dir);
    if (old.exists() && !old.removeRecursively()) {
        why = QStringLiteral("cannot remove the earlier copy %1").arg(QDir::toNativeSeparators(package_dir));
        return false;
    }
    if (!QDir().rename(staging_dir, package_dir)) {
        why = QStringLiteral("cannot rename %1 to %2").arg(QDir::toNativeSeparators(staging_dir), QDir::toNativeSeparators(package_dir));
        return false;
    }
    return true;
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

InstallOutcome install_outcome(const ProcessResult& answer)
{
    // A refusal still prints "Performing Streamed Install" on stdout and the failure on stderr
    // (tests/fixtures/android/adb-install.verification-failure*.txt); the refusal's code is read
    // from the refusal line itself, whose path part is the program's own.
    if (install_accepted(answer))
        return InstallOutcome::Success;
    const QString code = install_refusal_code(answer);
    if (code == QLatin1String("INSTALL_FAILED_VERIFICATION_FAILURE"))
        return InstallOutcome::NeedsBypass;
    if (code == QLatin1String("INSTALL_FAILED_MISSING_SPLIT"))
        return InstallOutcome::MissingSplit;
    return InstallOutcome::Failed;
}

bool lists_apk_paths(const ProcessResult& r)
{
    if (!quietly_accepted(r) || apk_paths(r.stdout_text).isEmpty())
        return false;
    for (const QString& line : answer_lines(r.stdout_text))
        if (line.startsWith(QLatin1String("package:")))
            return true;
    return false;
}

bool transfer_done(const ProcessResult& r)
{
    // "{path}: 3 files pulled, 0 skipped. 21.7 MB/s (...)": the count follows the path adb repeats.
    static const QRegularExpression summary(QStringLiteral("(^|: )\\d+ files? (pulled|pushed)\\b"));
    if (!quietly_accepted(r))
        return false;
    for (const QString* stream : {&r.stderr_text, &r.stdout_text})
        for (const QString& line : answer_lines(*stream))
            if (summary.match(line).hasMatch())
                return true;
    return false;
}

bool folder_made(const ProcessResult& r)
{
    return quietly_accepted(r);
}

QString summary_with_failures(const QString& done_text, int failed)
{
    return QStringLiteral("%1\n\n%2 app(s) failed: the activity log says why.").arg(done_text).arg(failed);
}

QString apk_listing_refusal(const ProcessResult& r)
{
    if (refusal_line(r).isEmpty())
        return QStringLiteral("the phone lists no APK for it (exit status %1)").arg(r.exit_code);
    return refusal_reason(r);
}
