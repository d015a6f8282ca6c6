// Saving and copying the activity log: a file a technician can send with a report.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "coinbox/coinbox_page.h"
#include "device/device_tracker.h"
#include "app/log_file.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QSysInfo>

QString BrenvoManager::log_file_contents() const
{
    LogHeader h;
    h.program = QStringLiteral("%1 %2").arg(QString::fromLatin1(APP_NAME), QString::fromLatin1(APP_VERSION));
    h.system = QStringLiteral("%1 (%2, %3)").arg(platform_system(settings), QSysInfo::prettyProductName(),
                                                 platform_machine(settings));
    // Only what is known already: finding a tool is a look at the folders, its version is what
    // the tool said when the program asked it before (never a run of the tool for the header's
    // sake). A file beside the adb is no witness: Debian's package ships a source.properties
    // saying 28.0.2 next to its 29.0.6 client.
    h.adb_path = bridge->get_adb_path();
    h.adb_version = bridge->adb_version(h.adb_path);
    h.esptool_path = coinbox->get_esptool_path();
    h.esptool_version = esptool_version.get();
    const PhoneSessions::Session phone = session();
    h.phone = log_phone_line(phone != nullptr, phone ? phone->device_info.get() : QMap<QString, QString>(),
                             phone ? phone->name() : QString(), device->last_phone.get());
    h.coinbox_port = coinbox->get_selected_port().value_or(QString());
    return log_file_text(h, log_records());
}

void BrenvoManager::save_log(QWidget* parent)
{
    const QString folder = log_save_folder(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                           QDir::homePath());
    const QString suggested = QDir(folder).filePath(default_log_file_name(QDateTime::currentDateTime()));
    const QString path = dialogs->save_file(parent, QStringLiteral("Save Log"), suggested,
                                            QStringLiteral("Text files (*.txt);;All files (*)"));
    if (path.isEmpty())
        return;
    const QString failure = write_text_atomically(path, log_file_contents());
    if (!failure.isEmpty()) {
        log(QStringLiteral("Could not save the log: %1").arg(failure), LogLevel::Error);
        dialogs->error(parent, QStringLiteral("Error"), QStringLiteral("Could not save the log:\n%1").arg(failure));
        return;
    }
    log(QStringLiteral("Log saved: %1").arg(QDir::toNativeSeparators(path)), LogLevel::Success);
}

void BrenvoManager::copy_log()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(log_file_contents());
}
