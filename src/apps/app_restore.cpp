// Putting a backup back onto the phone, and installing APK files picked on the computer.
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include "operations/app_verification.h"
#include "apps/apps_page.h"
#include "apps/backup_layout.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "device/device_tracker.h"
#include "bridge/refusal_advice.h"
#include "bridge/package_answers.h"
#include "bridge/package_name.h"

#include <QDir>
#include <QMainWindow>
#include <QFileInfo>

namespace {
struct InstallAnswer {
    InstallOutcome outcome;
    ProcessResult answer; // of the last command sent
    bool retried = false;
    // The reason for a log line: the phone's known refusal with its advice, else the whole answer
    // (the retry's standard error: its standard output only repeats "Performing Streamed
    // Install"), else the words for an answer with nothing in it.
    QString refusal() const
    {
        const QString text = retried ? answer.stderr_text : answer.combined();
        return text.trimmed().isEmpty() ? refusal_reason(answer) : explained_refusal(text, text);
    }
};

QStringList native(const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        out << QDir::toNativeSeparators(p);
    return out;
}

// Installs `apks` (one file or a split set); a verification refusal is tried exactly once more
// with the bypass flag. Throws what the runner throws.
InstallAnswer install_with_retry(Bridge& bridge, const Phone& phone, const QStringList& apks)
{
    const ProcessResult first = bridge.run_adb(phone, install_args(native(apks), false), 120);
    const InstallOutcome outcome = install_outcome(first);
    if (outcome != InstallOutcome::NeedsBypass)
        return {outcome, first, false};
    const ProcessResult retry = bridge.run_adb(phone, install_args(native(apks), true), 120);
    return {install_accepted(retry) ? InstallOutcome::Success : InstallOutcome::Failed, retry, true};
}
} // namespace

void AppsPage::restore_backup()
{
    m.start->prepared_on_phone([this]() -> PhoneTask {
        const QString folder = m.dialogs->choose_folder(m.root, QStringLiteral("Select backup folder"));
        if (folder.isEmpty())
            return {};
        if (find_backup_packages(folder).isEmpty()) {
            m.dialogs->info(m.root, QStringLiteral("Info"), QStringLiteral("No backup packages found."));
            return {};
        }
        return [this, folder](const Phone& phone) { _restore_task(phone, folder); };
    });
}

void AppsPage::_restore_task(const Phone& phone, const QString& folder)
{
    disable_app_verification(*m.bridge, phone);
    int restored = 0;
    int failed = 0;
    for (const BackupPackage& pkg : find_backup_packages(folder)) {
        if (!phone.stopped() && _restore_package(phone, pkg))
            ++restored;
        else
            ++failed;
    }
    enable_app_verification(*m.bridge, phone);
    m.log(QStringLiteral("Restore: %1 ok, %2 failed").arg(restored).arg(failed),
          failed == 0 ? LogLevel::Success : LogLevel::Warning);
    m.post([this, restored, failed] {
        const QString done = QStringLiteral("Restored %1 app(s)").arg(restored);
        if (failed == 0)
            m.dialogs->info(m.root, QStringLiteral("Restore Complete"), done);
        else
            m.dialogs->warning(m.root, QStringLiteral("Restore Incomplete"), summary_with_failures(done, failed));
    });
    if (restored > 0 && !phone.stopped())
        m.post([this] { load_apps(); }, 100);
}

bool AppsPage::_restore_package(const Phone& phone, const BackupPackage& pkg)
{
    const QString failed_prefix = QStringLiteral("Failed %1: ").arg(pkg.name);
    // The folder's name goes into the phone's shell below: only real package ids get there.
    if (!is_valid_package_name(pkg.name)) {
        m.log(failed_prefix + QStringLiteral("not a package name"), LogLevel::Error);
        return false;
    }
    m.log(QStringLiteral("Installing: %1 (%2 apk(s))...").arg(pkg.name).arg(pkg.apks.size()));
    try {
        const InstallAnswer answer = install_with_retry(*m.bridge, phone, pkg.apks);
        if (answer.outcome == InstallOutcome::MissingSplit) {
            m.log(failed_prefix + QStringLiteral("app requires split APKs but only base.apk was backed up \u2014 re-backup this app"),
                  LogLevel::Error);
            return false;
        }
        if (answer.outcome != InstallOutcome::Success) {
            m.log(failed_prefix + answer.refusal(), LogLevel::Error);
            return false;
        }
        // The data is part of the app: a folder that did not get onto the phone fails the package.
        for (const QString& kind : data_folder_kinds()) {
            const QString local = QDir(pkg.dir).filePath(kind);
            if (!folder_has_content(local))
                continue;
            const QString on_phone = phone_data_folder(kind, pkg.name);
            if (!run_judged(*m.bridge, phone, {{"shell", "mkdir", "-p", on_phone}, folder_made, QString(), failed_prefix}).done())
                return false;
            if (!run_judged(*m.bridge, phone, {{"push", QDir::toNativeSeparators(local + QStringLiteral("/.")), on_phone}, transfer_done,
                                       QString(), failed_prefix, 300})
                     .done())
                return false;
        }
    } catch (const std::exception& e) {
        log_failure(m.services->log, failed_prefix, e);
        return false;
    }
    return true;
}

void AppsPage::install_apk_file()
{
    m.start->prepared_on_phone([this]() -> PhoneTask {
        const QStringList files = m.dialogs->open_files(m.root, QStringLiteral("Select APK files"),
                                                        QStringLiteral("APK files (*.apk)"));
        if (files.isEmpty())
            return {};
        return [this, files](const Phone& phone) { _install_files_task(phone, files); };
    });
}

void AppsPage::_install_files_task(const Phone& phone, const QStringList& files)
{
    disable_app_verification(*m.bridge, phone);
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        m.log(QStringLiteral("Installing: %1").arg(name));
        try {
            const InstallAnswer answer = install_with_retry(*m.bridge, phone, {file});
            if (answer.outcome == InstallOutcome::Success)
                m.log(QStringLiteral("Installed: %1").arg(name), LogLevel::Success);
            else
                m.log(QStringLiteral("Failed: %1").arg(answer.refusal()), LogLevel::Error);
        } catch (const std::exception& e) {
            log_failure(m.services->log, QStringLiteral("Failed: "), e);
        }
    }
    enable_app_verification(*m.bridge, phone);
    // The file may have been the launcher: the phone panel and the Setup page follow.
    if (!phone.stopped())
        m.device->refresh_after_launcher_change(phone);
}
