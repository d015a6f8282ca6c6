// Fetching and unpacking the Android platform tools when no bridge is found.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "bridge/archive_extract.h"
#include "bridge/host_system.h"

#include <QDir>
#include <QFile>

void Bridge::_download_adb_sync()
{
    // The start-up download and a wizard's may run at once; they share the archive's path.
    std::lock_guard lock(adb_download_mutex_);
    adb_download_running_ = true;
    adb_download_failed_ = false;
    // However the attempt ends, the phone panel learns whether it left adb missing.
    struct Ended {
        Bridge& b;
        ~Ended()
        {
            b.adb_download_failed_ = !b.m.adb_ready;
            b.adb_download_running_ = false;
        }
    } ended{*this};
    if (!get_adb_path().isEmpty()) {
        // An attempt that finished while this one waited has already brought the bridge.
        check_adb();
        return;
    }
    const QString url = platform_tools_url(m.settings, platform_system(m.settings));
    if (url.isEmpty())
        return;
    const QString archive = QDir(m.base_dir).filePath(QStringLiteral("platform-tools.zip"));
    if (!download_file(url, archive, QStringLiteral("ADB")))
        return;
    if (!extract_archive(archive, m.base_dir).ok)
        return; // the caller reports the failure; the archive stays for inspection
    make_tool_executable(QDir(m.tools_dir).filePath(QStringLiteral("adb")));
    QFile::remove(archive);
    check_adb();
}

void Bridge::_auto_download_adb()
{
    m.show_progress(QStringLiteral("Downloading ADB tools..."));
    _download_adb_sync();
    m.hide_progress();
    if (m.adb_ready)
        m.log(QStringLiteral("ADB tools installed!"), LogLevel::Success);
    else {
        m.log(QStringLiteral("Failed to download ADB tools"), LogLevel::Error);
        m.log(adb_advice(), LogLevel::Info);
    }
}

QString Bridge::adb_advice() const
{
    return adb_offline_advice(host(), m.base_dir);
}

HostKind Bridge::host() const
{
    std::call_once(host_once_, [this] { host_ = host_kind(m.settings); });
    return host_;
}
