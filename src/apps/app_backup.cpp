// Copying the selected apps (APK files, obb and data folders) off the phone into a folder.
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include "apps/apps_page.h"
#include "apps/backup_layout.h"
#include "bridge/answer_lines.h"
#include "bridge/bridge.h"
#include "bridge/package_answers.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "bridge/package_name.h"

#include <QDir>
#include <QMainWindow>
#include <QFileInfo>

namespace {
// Creates `path` with its parents; logs "{failed_prefix}cannot create folder {path}" when it cannot.
bool make_folder(PageContext& m, const QString& path, const QString& failed_prefix)
{
    if (QDir().mkpath(path))
        return true;
    m.log(failed_prefix + QStringLiteral("cannot create folder %1").arg(QDir::toNativeSeparators(path)), LogLevel::Error);
    return false;
}
} // namespace

void AppsPage::backup_selected_apps()
{
    m.start->prepared_on_phone([this]() -> PhoneTask {
        const QStringList packages = get_selected_packages();
        if (packages.isEmpty()) {
            m.dialogs->info(m.root, QStringLiteral("Info"), QStringLiteral("No apps selected"));
            return {};
        }
        const QString folder = m.dialogs->choose_folder(m.root, QStringLiteral("Select backup folder"));
        if (folder.isEmpty())
            return {};
        return [this, folder, packages](const Phone& phone) { _backup_task(phone, folder, packages); };
    });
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
        if (_backup_package(phone, folder, package))
            ++ok;
        else
            ++failed;
    }
    m.log(QStringLiteral("Backup: %1 ok, %2 failed").arg(ok).arg(failed),
          failed == 0 ? LogLevel::Success : LogLevel::Warning);
    m.post([this, ok, failed, folder] {
        if (failed == 0) {
            m.dialogs->info(m.root, QStringLiteral("Backup Complete"),
                            QStringLiteral("Backed up %1 app(s) to:\n%2").arg(ok).arg(folder));
            return;
        }
        m.dialogs->warning(m.root, QStringLiteral("Backup Incomplete"), summary_with_failures(
            QStringLiteral("Backed up %1 app(s) to:\n%2").arg(ok).arg(folder), failed));
    });
}

// One package, APKs then obb and data, pulled into a dot-folder of this run's own beside its
// package folder; the package folder is replaced only once every pull has arrived. adb deletes a
// local file before it pulls over it, and again when the pull breaks, so pulling straight into the
// earlier copy would lose it to an unplug halfway, and would keep splits the phone no longer has.
bool AppsPage::_backup_package(const Phone& phone, const QString& folder, const QString& package)
{
    // The package id names a folder inside the chosen one: only real ids, nothing like "../x".
    if (!is_valid_package_name(package)) {
        m.log(QStringLiteral("Failed %1: not a package name").arg(package), LogLevel::Error);
        return false;
    }
    const QString failed_prefix = QStringLiteral("Failed %1: ").arg(package);
    JudgedCommand list{{"shell", "pm", "path", package}, lists_apk_paths, QString(), failed_prefix};
    list.reason = apk_listing_refusal;
    const JudgedAnswer listed = run_judged(*m.bridge, phone, list);
    if (!listed.done())
        return false;
    const QStringList paths = apk_paths(listed.answer.stdout_text);
    if (const QString problem = apk_paths_problem(paths); !problem.isEmpty()) {
        m.log(failed_prefix + problem, LogLevel::Error);
        return false;
    }
    const QString staging = make_staging_folder(folder, package);
    if (staging.isEmpty()) {
        m.log(failed_prefix + QStringLiteral("cannot create a folder in %1").arg(QDir::toNativeSeparators(folder)), LogLevel::Error);
        return false;
    }
    const auto give_up = [&staging] {
        QDir(staging).removeRecursively();
        return false;
    };
    for (const QString& path : paths) {
        const QString local = QDir(staging).filePath(path.section(QLatin1Char('/'), -1));
        if (!run_judged(*m.bridge, phone, {{"pull", path, QDir::toNativeSeparators(local)}, transfer_done, QString(), failed_prefix, 120}).done())
            return give_up();
        // An exit 0 is not proof: a stream cut short can end a pull with nothing written.
        if (!QFileInfo(local).isFile()) {
            m.log(failed_prefix + QStringLiteral("%1 did not arrive").arg(path), LogLevel::Error);
            return give_up();
        }
    }
    if (!_backup_data_folders(phone, staging, package))
        return give_up();
    const FolderReplacement put = replace_package_folder(staging, QDir(folder).filePath(package), previous_folder(folder, package));
    if (!put.done) {
        m.log(failed_prefix + put.why, LogLevel::Error);
        return give_up();
    }
    if (!put.warning.isEmpty())
        m.log(QStringLiteral("%1: %2").arg(package, put.warning), LogLevel::Warning);
    m.log(QStringLiteral("Backed up: %1 (%2 apk(s))").arg(package).arg(paths.size()), LogLevel::Success);
    return true;
}

bool AppsPage::_backup_data_folders(const Phone& phone, const QString& package_dir, const QString& package)
{
    const QString failed_prefix = QStringLiteral("Failed %1: ").arg(package);
    for (const QString& kind : data_folder_kinds()) {
        const QString on_phone = phone_data_folder(kind, package);
        ProcessResult ls;
        try {
            ls = m.bridge->run_adb(phone, {"shell", "ls", on_phone});
        } catch (const std::exception& e) {
            log_failure(m.services->log, failed_prefix, e);
            return false;
        }
        // Only "No such file or directory" says the app keeps no such folder
        // (tests/fixtures/android/adb-shell.exit-status.ls-missing.stderr.txt); any other failure
        // leaves the data unread, and the copy is not complete.
        if (ls.stderr_text.contains(QLatin1String("No such file")))
            continue;
        if (!quietly_accepted(ls)) { // an old bridge's exit-0 refusal too
            m.log(failed_prefix + refusal_reason(ls), LogLevel::Error);
            return false;
        }
        const QString local = QDir(package_dir).filePath(kind);
        if (!make_folder(m, local, failed_prefix))
            return false;
        if (!run_judged(*m.bridge, phone, {{"pull", on_phone + QStringLiteral("/."), QDir::toNativeSeparators(local)}, transfer_done,
                                   QString(), failed_prefix, 300}).done())
            return false;
    }
    return true;
}
