// Detect, flash, erase, reset and info: checks on the UI thread, then one worker task each.
#include "app/brenvo_manager.h"
#include <QMainWindow>
#include "app/palette.h"
#include "coinbox/coinbox_page.h"
#include "coinbox/esptool_output.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

namespace {
constexpr int FLASH_TIMEOUT_S = 600;
} // namespace

std::optional<QString> CoinboxPage::_port_for_operation(bool box_when_no_tool)
{
    if (!m.esptool_ready) {
        if (box_when_no_tool)
            m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Flash tools not installed"));
        return std::nullopt;
    }
    const std::optional<QString> port = get_selected_port();
    if (!port)
        m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Select a serial port first"));
    return port;
}

void CoinboxPage::detect_esp32()
{
    const std::optional<QString> port = _port_for_operation(true);
    if (port)
        m.run_task([this, p = *port] { _detect_task(p); });
}

void CoinboxPage::_detect_task(const QString& port)
{
    m.log(QStringLiteral("Detecting coinbox on %1...").arg(port));
    _set_esp_status(QStringLiteral("Detecting..."), TEXT_SECONDARY);
    try {
        const QString out = run_esptool(detect_args(port)).combined();
        if (const std::optional<QString> chip = parse_chip_line(out)) {
            m.log(QStringLiteral("Detected: %1").arg(*chip), LogLevel::Success);
            _set_esp_status(short_chip_name(*chip), SUCCESS_COLOR);
        } else if (port_permission_denied(out)) {
            m.log(port_permission_message(port, platform_system(m.settings)), LogLevel::Warning);
            _set_esp_status(QStringLiteral("Not detected: no permission"), ERROR_COLOR);
        } else if (out.contains(QStringLiteral("Failed to connect"))) {
            m.log(QStringLiteral("Connection failed. Hold BOOT button."), LogLevel::Warning);
            _set_esp_status(QStringLiteral("Connect failed"), ERROR_COLOR);
        } else {
            m.log(QStringLiteral("Not detected"), LogLevel::Warning);
            _set_esp_status(QStringLiteral("Not detected"), ERROR_COLOR);
        }
    } catch (const CommandTimeout&) {
        m.log(QStringLiteral("Timed out. Hold BOOT button."), LogLevel::Error);
        _set_esp_status(QStringLiteral("Timeout"), ERROR_COLOR);
    } catch (const std::exception& e) {
        m.log(QStringLiteral("Detection failed: %1").arg(error_text(e)), LogLevel::Error);
        _set_esp_status(QStringLiteral("Error"), ERROR_COLOR);
    }
}

void CoinboxPage::flash_esp32()
{
    const std::optional<QString> port = _port_for_operation(true);
    if (!port)
        return;
    const QString file = esp_firmware_path->text().trimmed();
    const QFileInfo info(file);
    // Handed to the tool as one argument; anything but a readable file is refused here.
    if (file.isEmpty() || !info.isFile() || !info.isReadable()) {
        m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Select a valid firmware file"));
        return;
    }
    const FlashRequest request{*port, get_baud_rate(), get_flash_mode(), get_flash_freq(),
                               esp_erase_before->isChecked(), file};
    const QString question = QStringLiteral("Flash firmware to coinbox?\n\nPort: %1\nFile: %2\nSpeed: %3 baud\nErase first: %4")
                                 .arg(request.port, info.fileName(), request.baud,
                                      request.erase_all ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Flash Firmware"), question))
        return;
    m.run_task([this, request] { _flash_task(request); });
}

void CoinboxPage::_flash_task(const FlashRequest& request)
{
    m.log(QStringLiteral("Flashing %1...").arg(QFileInfo(request.file).fileName()));
    _set_esp_status(QStringLiteral("Flashing..."), WARNING_COLOR);
    // A flash takes a minute or more: the progress row follows the percentages the tool prints.
    m.show_progress(QStringLiteral("Flashing..."));
    QString pending; // output since the last line end: a percentage may arrive in two pieces
    const auto on_output = [this, &pending](const QByteArray& piece) {
        pending = strip_escape_sequences(pending + QString::fromLocal8Bit(piece));
        if (const std::optional<double> percent = last_progress_percent(pending))
            m.update_progress(*percent);
        pending = pending.mid(pending.lastIndexOf(QRegularExpression(QStringLiteral("[\\r\\n]"))) + 1);
    };
    try {
        const ProcessResult r = run_esptool(flash_args(request), FLASH_TIMEOUT_S, on_output);
        m.hide_progress();
        _report_flash(r);
        _report_port_permission(request.port, r.combined());
    } catch (const CommandTimeout&) {
        m.hide_progress();
        m.log(QStringLiteral("Flash timed out"), LogLevel::Error);
        _set_esp_status(QStringLiteral("Timeout"), ERROR_COLOR);
    } catch (const std::exception& e) {
        m.hide_progress();
        m.log(QStringLiteral("Flash failed: %1").arg(error_text(e)), LogLevel::Error);
        _set_esp_status(QStringLiteral("Error"), ERROR_COLOR);
    }
}

void CoinboxPage::_report_port_permission(const QString& port, const QString& combined_output)
{
    if (port_permission_denied(combined_output))
        m.log(port_permission_message(port, platform_system(m.settings)), LogLevel::Warning);
}

void CoinboxPage::_report_flash(const ProcessResult& result)
{
    const QString out = result.combined();
    for (const QString& line : flash_log_lines(out))
        m.log(line);
    if (flash_succeeded(result.exit_code, out)) {
        m.log(QStringLiteral("Flash complete!"), LogLevel::Success);
        _set_esp_status(QStringLiteral("Flash OK"), SUCCESS_COLOR);
        m.post([this] {
            m.dialogs->info(m.root, QStringLiteral("Success"), QStringLiteral("Firmware flashed!\nCoinbox will restart automatically."));
        });
        return;
    }
    m.log(QStringLiteral("Flash may have failed"), LogLevel::Error);
    if (out.toLower().contains(QStringLiteral("timeout")))
        m.log(QStringLiteral("Try a slower baud rate"), LogLevel::Warning);
    _set_esp_status(QStringLiteral("Flash failed"), ERROR_COLOR);
}

void CoinboxPage::erase_esp32()
{
    const std::optional<QString> port = _port_for_operation(false);
    if (!port || !m.dialogs->ask_yes_no(m.root, QStringLiteral("Factory Reset"),
                                        QStringLiteral("Erase all flash memory?\nThis deletes all data!\nHold BOOT button if needed.")))
        return;
    m.run_task([this, port = *port, baud = get_baud_rate()] {
        m.log(QStringLiteral("Erasing flash..."));
        _set_esp_status(QStringLiteral("Erasing..."), WARNING_COLOR);
        try {
            const ProcessResult r = run_esptool(erase_args(port, baud));
            if (erase_succeeded(r.exit_code, r.combined())) {
                m.log(QStringLiteral("Flash erased!"), LogLevel::Success);
                _set_esp_status(QStringLiteral("Erased"), SUCCESS_COLOR);
            } else {
                m.log(QStringLiteral("Erase may have failed: %1").arg(r.combined()), LogLevel::Warning);
                _report_port_permission(port, r.combined());
            }
        } catch (const std::exception& e) {
            m.log(QStringLiteral("Erase failed: %1").arg(error_text(e)), LogLevel::Error);
        }
    });
}

void CoinboxPage::reset_esp32()
{
    const std::optional<QString> port = _port_for_operation(false);
    if (!port)
        return;
    m.run_task([this, port = *port, baud = get_baud_rate()] {
        m.log(QStringLiteral("Resetting coinbox..."));
        try {
            run_esptool(reset_args(port, baud)); // the tool's own complaint is not shown
            m.log(QStringLiteral("Reset command sent"), LogLevel::Success);
        } catch (const std::exception& e) {
            m.log(QStringLiteral("Reset failed: %1").arg(error_text(e)), LogLevel::Error);
        }
    });
}

void CoinboxPage::read_esp32_info()
{
    const std::optional<QString> port = _port_for_operation(false);
    if (!port)
        return;
    m.run_task([this, port = *port, baud = get_baud_rate()] {
        m.log(QStringLiteral("Reading device info..."));
        try {
            const QString out = run_esptool(info_args(port, baud)).combined();
            for (const QString& line : info_lines(out))
                m.log(line, LogLevel::Success);
            _report_port_permission(port, out);
        } catch (const std::exception& e) {
            m.log(QStringLiteral("Failed: %1").arg(error_text(e)), LogLevel::Error);
        }
    });
}
