// The firmware file next to the program: status, download, re-download, picking another file.
#include "ui/page_context.h"
#include <QMainWindow>
#include "ui/palette.h"
#include "ui/widget_kit.h"
#include "bridge/bridge.h"
#include "coinbox/coinbox_page.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void CoinboxPage::check_firmware()
{
    const bool present = QFileInfo::exists(m.firmware_path);
    set_value_text(firmware_status_label, present ? QStringLiteral("Downloaded") : QStringLiteral("Not downloaded"));
    firmware_status_label->setStyleSheet(label_style(present ? SUCCESS_COLOR : WARNING_COLOR));
    firmware_btn->setVisible(!present);
    redownload_firmware_btn->setVisible(present);
    if (present)
        esp_firmware_path->setText(QFileInfo(m.firmware_path).absoluteFilePath());
}

bool CoinboxPage::_fetch_firmware()
{
    // The download replaces the firmware only once it arrived whole, and a failed one leaves it
    // as it was: a technician whose re-download fails keeps the firmware that was there.
    return m.bridge->download_file(m.names.firmware_url, m.firmware_path,
                                   [this](double p) { m.update_progress(p); });
}

void CoinboxPage::_start_firmware_download(const QString& first_line, bool report_failure)
{
    m.run_task([this, first_line, report_failure] {
        m.log(first_line);
        m.show_progress(QStringLiteral("Downloading Firmware..."));
        const bool ok = _fetch_firmware();
        m.hide_progress();
        if (ok) {
            m.log(QStringLiteral("Firmware downloaded!"), LogLevel::Success);
            m.post([this] { check_firmware(); });
        } else if (report_failure) {
            m.log(QStringLiteral("Failed to download firmware"), LogLevel::Error);
        }
        m.coinbox_downloading = false;
    });
}

void CoinboxPage::download_firmware()
{
    if (board_busy || m.coinbox_downloading.exchange(true))
        return;
    _start_firmware_download(QStringLiteral("Downloading firmware v%1...").arg(m.names.latest_firmware_version), true);
}

void CoinboxPage::redownload_firmware()
{
    // Not while the board is being flashed (or read): the file would change under the tool.
    if (m.coinbox_downloading || board_busy)
        return;
    if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Re-download Firmware"),
                               QStringLiteral("Download latest firmware v%1?").arg(m.names.latest_firmware_version)))
        return;
    if (m.coinbox_downloading.exchange(true))
        return; // another download started while the question was open
    _start_firmware_download(QStringLiteral("Downloading firmware..."), false);
}

void CoinboxPage::browse_firmware()
{
    const QString path = m.dialogs->open_file(m.root, QStringLiteral("Select Firmware File"),
                                              QStringLiteral("Binary files (*.bin);;All files (*.*)"));
    if (!path.isEmpty())
        esp_firmware_path->setText(path);
}
