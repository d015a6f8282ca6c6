// Fetching and unpacking the flashing tool when it is missing.
#include "ui/page_context.h"
#include <QMainWindow>
#include "bridge/archive_extract.h"
#include "bridge/bridge.h"
#include "coinbox/coinbox_page.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

void CoinboxPage::download_esptool()
{
    if (m.coinbox_downloading.exchange(true))
        return;
    m.run_task([this] {
        try {
            _download_esptool_task();
        } catch (const std::exception& e) {
            m.log(QStringLiteral("Download failed: %1").arg(error_text(e)), LogLevel::Error);
        }
        m.hide_progress();
        m.coinbox_downloading = false;
        if (!m.esptool_ready)
            m.post([this] { _show_esptool_advice(); });
    });
}

void CoinboxPage::_download_esptool_task()
{
    const QString key = esptool_archive_key(platform_system(m.settings), platform_machine(m.settings));
    m.log(QStringLiteral("Downloading esptool v%1...").arg(QString::fromLatin1(ESPTOOL_VERSION)));
    m.show_progress(QStringLiteral("Downloading ESPTool..."));
    const QString archive = QDir(m.base_dir).filePath(esptool_archive_name(key));
    if (!m.bridge->download_file(esptool_url(m.settings, key), archive,
                                 [this](double p) { m.update_progress(p); }))
        return;
    m.hide_progress();
    m.log(QStringLiteral("Extracting..."));
    _unpack_esptool(archive);
    QFile::remove(archive);
    // An archive laid out one folder deeper than the releases (or without the tool) unpacks
    // without error but leaves nothing to run: the next start would show this page again.
    if (!QFileInfo(QDir(m.esptool_dir).filePath(esptool_file_name())).isFile())
        throw std::runtime_error("esptool not in archive");
    m.esptool_ready = true;
    m.log(QStringLiteral("ESPTool installed!"), LogLevel::Success);
    m.post([this] {
        m.dialogs->info(m.root, QStringLiteral("Success"),
                        QStringLiteral("ESPTool installed!\nRestart app to enable Coinbox tab."));
    });
}

void CoinboxPage::_unpack_esptool(const QString& archive)
{
    if (!QDir().mkpath(m.esptool_dir))
        throw std::runtime_error(QStringLiteral("Cannot create folder '%1'").arg(m.esptool_dir).toStdString());
    // The release archives hold everything in one folder named after the platform
    // ("esptool-linux-amd64/esptool"); the tool belongs directly in esptool_dir.
    const ExtractResult r = extract_archive(archive, m.esptool_dir, true);
    if (!r.ok)
        throw std::runtime_error(r.error.toStdString());
    // The ZIP archives keep no execute bits.
    make_tool_executable(QDir(m.esptool_dir).filePath(QStringLiteral("esptool")));
}
