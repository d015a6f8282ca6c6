#include "apps/backup_layout.h"

#include "bridge/answer_lines.h"
#include "bridge/package_answers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <mutex>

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

QString make_staging_folder(const QString& backup_folder, const QString& package)
{
    QDir top(backup_folder);
    if (!top.mkpath(QStringLiteral(".")))
        return QString();
    // mkdir fails on a folder that exists: the first one made is this run's alone, also when a
    // backup cut short left its folder behind or another run is pulling beside this one.
    for (int n = 1; n < 10000; ++n) {
        const QString name = QStringLiteral(".%1.incoming-%2").arg(package).arg(n);
        if (top.mkdir(name))
            return top.filePath(name);
        if (!top.exists(name))
            return QString(); // refused for another reason than a name taken
    }
    return QString();
}

QString previous_folder(const QString& backup_folder, const QString& package)
{
    return QDir(backup_folder).filePath(QStringLiteral(".%1.previous").arg(package));
}

QString apk_paths_problem(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths) {
        const QString name = path.section(QLatin1Char('/'), -1);
        const bool plain = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
                           && !name.contains(QLatin1Char('\\'));
        if (!path.startsWith(QLatin1Char('/')) || !path.endsWith(QLatin1String(".apk")) || !plain)
            return QStringLiteral("the phone listed an APK path that is not a plain .apk file: %1").arg(path);
        if (names.contains(name))
            return QStringLiteral("the phone listed two APKs named %1").arg(name);
        names << name;
    }
    return QString();
}

bool folder_has_content(const QString& path)
{
    const QDir dir(path);
    return dir.exists() && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

namespace {
// `previous_dir`, or "-2", "-3"... after it when an earlier copy set aside there could not be
// deleted (it is stale: the copy in place is newer). Empty when none is free.
QString free_aside_name(const QString& previous_dir, const FolderOps& ops)
{
    for (int n = 1; n <= 100; ++n) {
        const QString name = n == 1 ? previous_dir : QStringLiteral("%1-%2").arg(previous_dir).arg(n);
        if (!QFileInfo::exists(name) || ops.remove_tree(name))
            return name;
    }
    return QString();
}
} // namespace

const FolderOps& real_folder_ops()
{
    static const FolderOps ops{[](const QString& from, const QString& to) { return QDir().rename(from, to); },
                               [](const QString& dir) { return QDir(dir).removeRecursively(); }};
    return ops;
}

FolderReplacement replace_package_folder(const QString& staging_dir, const QString& package_dir,
                                         const QString& previous_dir, const FolderOps& ops)
{
    static std::mutex one_at_a_time;
    const std::lock_guard lock(one_at_a_time);
    const auto native = [](const QString& p) { return QDir::toNativeSeparators(p); };
    FolderReplacement out;
    const bool had_copy = QFileInfo::exists(package_dir);
    QString aside;
    if (had_copy) {
        aside = free_aside_name(previous_dir, ops);
        if (aside.isEmpty() || !ops.rename(package_dir, aside)) {
            out.why = QStringLiteral("cannot move the earlier copy %1 aside").arg(native(package_dir));
            return out;
        }
    }
    if (!ops.rename(staging_dir, package_dir)) {
        out.why = QStringLiteral("cannot rename %1 to %2").arg(native(staging_dir), native(package_dir));
        if (had_copy && !ops.rename(aside, package_dir))
            out.why += QStringLiteral("; the earlier copy is in %1").arg(native(aside));
        return out;
    }
    out.done = true;
    if (had_copy && !ops.remove_tree(aside))
        out.warning = QStringLiteral("the earlier copy could not be deleted: %1").arg(native(aside));
    return out;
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
