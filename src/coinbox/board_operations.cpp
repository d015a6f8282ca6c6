// Detect, flash, erase, reset and info: checks on the UI thread, then one worker task each, one
// at a time.
#include "app/brenvo_manager.h"
#include "app/operation_start.h"
#include <QMainWindow>
#include "app/palette.h"
#include "coinbox/coinbox_page.h"
#include "coinbox/esptool_output.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>

namespace {
constexpr int FLASH_TIMEOUT_S = 600;
} // namespace

BoardStart CoinboxPage::_board_start(bool box_when_no_tool)
{
    return {board_busy, m.esptool_ready, box_when_no_tool, [this] { return get_selected_port(); },
            [this](bool held) { _set_board_controls_enabled(!held); }};
}

void CoinboxPage::_report_exception(const std::exception& e, const QString& prefix)
{
    const bool timeout = dynamic_cast<const CommandTimeout*>(&e) != nullptr;
    m.log(prefix + error_text(e), LogLevel::Error);
    _set_esp_status(timeout ? QStringLiteral("Timeout") : QStringLiteral("Error"), ERROR_COLOR);
}

ToolFailure CoinboxPage::_judge_and_log_cause(const ProcessResult& r, bool log_cause)
{
    const ToolFailure f = judge_failure(r.combined());
    if (log_cause && !f.cause.isEmpty())
        m.log(f.cause, LogLevel::Warning);
    if (f.trouble == PortTrouble::NoPermission && platform_system(m.settings) == QLatin1String("Linux"))
        m.log(QString::fromLatin1(DIALOUT_ADVICE), LogLevel::Warning);
    return f;
}

void CoinboxPage::_report_tool_failure(const ProcessResult& r, const QString& log_prefix, const QString& status)
{
    // A tool ended by a signal says nothing of the board: no port advice.
    if (const QString ended = abnormal_end_line(r); !ended.isEmpty()) {
        m.log(log_prefix + ended, LogLevel::Error);
        _set_esp_status(status + QStringLiteral(": stopped"), ERROR_COLOR);
        return;
    }
    const ToolFailure f = _judge_and_log_cause(r, false);
    m.log(log_prefix + f.cause, LogLevel::Warning);
    _set_esp_status(failure_status(status, f.trouble), ERROR_COLOR);
}

void CoinboxPage::detect_esp32()
{
    m.start->on_port(_board_start(true), [this](const QString& port) { _detect_task(port); });
}

void CoinboxPage::_detect_task(const QString& port)
{
    m.log(QStringLiteral("Detecting coinbox on %1...").arg(port));
    _set_esp_status(QStringLiteral("Detecting..."), TEXT_SECONDARY);
    try {
        const ProcessResult r = run_esptool(detect_args(port));
        if (const std::optional<QString> chip = parse_chip_line(r.combined())) {
            m.log(QStringLiteral("Detected: %1").arg(*chip), LogLevel::Success);
            _set_esp_status(short_chip_name(*chip), SUCCESS_COLOR);
            return;
        }
        if (const QString ended = abnormal_end_line(r); !ended.isEmpty()) {
            m.log(QStringLiteral("Detection failed: %1").arg(ended), LogLevel::Error);
            _set_esp_status(QStringLiteral("Not detected: stopped"), ERROR_COLOR);
            return;
        }
        const ToolFailure f = _judge_and_log_cause(r, true);
        if (f.trouble == PortTrouble::NoAnswer) {
            m.log(QStringLiteral("Connection failed. Hold BOOT button."), LogLevel::Warning);
            _set_esp_status(QStringLiteral("Connect failed"), ERROR_COLOR);
        } else {
            m.log(QStringLiteral("Not detected"), LogLevel::Warning);
            _set_esp_status(failure_status(QStringLiteral("Not detected"), f.trouble), ERROR_COLOR);
        }
    } catch (const CommandTimeout&) {
        m.log(QStringLiteral("Timed out. Hold BOOT button."), LogLevel::Error);
        _set_esp_status(QStringLiteral("Timeout"), ERROR_COLOR);
    } catch (const std::exception& e) {
        _report_exception(e, QStringLiteral("Detection failed: "));
    }
}

void CoinboxPage::flash_esp32()
{
    m.start->prepared_on_port(_board_start(true), [this](const QString& port) -> PortTask {
        const QString file = esp_firmware_path->text().trimmed();
        const QFileInfo info(file);
        // Handed to the tool as one argument; anything but a readable file is refused here.
        if (file.isEmpty() || !info.isFile() || !info.isReadable()) {
            m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Select a valid firmware file"));
            return {};
        }
        const FlashRequest request{port, get_baud_rate(), get_flash_mode(), get_flash_freq(),
                                   esp_erase_before->isChecked(), file};
        const QString question = QStringLiteral("Flash firmware to coinbox?\n\nPort: %1\nFile: %2\nSpeed: %3 baud\nErase first: %4")
                                     .arg(request.port, info.fileName(), request.baud,
                                          request.erase_all ? QStringLiteral("Yes") : QStringLiteral("No"));
        if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Flash Firmware"), question))
            return {};
        return [this, request](const QString&) { _flash_task(request); };
    });
}

void CoinboxPage::_flash_task(const FlashRequest& request)
{
    m.log(QStringLiteral("Flashing %1...").arg(QFileInfo(request.file).fileName()));
    _set_esp_status(QStringLiteral("Flashing..."), WARNING_COLOR);
    // A flash takes a minute or more: the progress row follows the percentages the tool prints.
    m.show_progress(QStringLiteral("Flashing..."));
    FlashProgressReader progress;
    const auto on_output = [this, &progress](const QByteArray& piece) {
        if (const std::optional<double> percent = progress.feed(piece))
            m.update_progress(*percent);
    };
    try {
        const ProcessResult r = run_esptool(flash_args(request), FLASH_TIMEOUT_S, on_output);
        m.hide_progress();
        _report_flash(r);
    } catch (const CommandTimeout&) {
        m.hide_progress();
        m.log(QStringLiteral("Flash timed out"), LogLevel::Error);
        _set_esp_status(QStringLiteral("Timeout"), ERROR_COLOR);
        _show_flash_failure(QStringLiteral("The tool did not finish in time."), PortTrouble::NoAnswer);
    } catch (const std::exception& e) {
        m.hide_progress();
        _report_exception(e, QStringLiteral("Flash failed: ")); // the tool missing or not starting: no board advice
    }
}

void CoinboxPage::_report_flash(const ProcessResult& result)
{
    const QString out = result.combined();
    if (flash_succeeded(result.exit_code, out)) {
        for (const QString& line : flash_log_lines(out))
            m.log(line);
        m.log(QStringLiteral("Flash complete!"), LogLevel::Success);
        _set_esp_status(QStringLiteral("Flash OK"), SUCCESS_COLOR);
        m.post([this] {
            m.dialogs->info(m.root, QStringLiteral("Success"), QStringLiteral("Firmware flashed!\nCoinbox will restart automatically."));
        });
        return;
    }
    if (const QString ended = abnormal_end_line(result); !ended.isEmpty()) {
        for (const QString& line : flash_log_lines(out))
            m.log(line);
        m.log(ended, LogLevel::Error);
        _set_esp_status(QStringLiteral("Flash failed: stopped"), ERROR_COLOR);
        m.post([this, ended] { m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Flash failed: %1").arg(ended)); });
        return;
    }
    const ToolFailure f = judge_failure(out);
    // The cause stands among the tool's lines, where it was printed, as a warning.
    bool cause_logged = false;
    for (const QString& line : flash_log_lines(out)) {
        const bool is_cause = !cause_logged && line == f.cause;
        cause_logged = cause_logged || is_cause;
        m.log(line, is_cause ? LogLevel::Warning : LogLevel::Info);
    }
    _judge_and_log_cause(result, !cause_logged);
    m.log(QStringLiteral("Flash may have failed"), LogLevel::Error);
    if (needs_slower_baud(out))
        m.log(QStringLiteral("Try a slower baud rate"), LogLevel::Warning);
    _set_esp_status(failure_status(QStringLiteral("Flash failed"), f.trouble), ERROR_COLOR);
    _show_flash_failure(f.cause.isEmpty() ? QStringLiteral("The tool gave no reason.") : f.cause, f.trouble);
}

void CoinboxPage::_show_flash_failure(const QString& cause, PortTrouble trouble)
{
    const QString text = QStringLiteral("Flash failed: %1\n\n%2").arg(cause, failure_advice(trouble, platform_system(m.settings)));
    m.post([this, text] { m.dialogs->error(m.root, QStringLiteral("Error"), text); });
}

void CoinboxPage::erase_esp32()
{
    const Confirm confirm{QStringLiteral("Factory Reset"),
                          QStringLiteral("Erase all flash memory?\nThis deletes all data!\nHold BOOT button if needed.")};
    m.start->prepared_on_port(_board_start(false), [this](const QString&) -> PortTask {
        return [this, baud = get_baud_rate()](const QString& port) { _erase_task(port, baud); };
    }, confirm);
}

void CoinboxPage::_erase_task(const QString& port, const QString& baud)
{
    m.log(QStringLiteral("Erasing flash..."));
    _set_esp_status(QStringLiteral("Erasing..."), WARNING_COLOR);
    try {
        const ProcessResult r = run_esptool(erase_args(port, baud));
        if (erase_succeeded(r.exit_code, r.combined())) {
            m.log(QStringLiteral("Flash erased!"), LogLevel::Success);
            _set_esp_status(QStringLiteral("Erased"), SUCCESS_COLOR);
            return;
        }
        _report_tool_failure(r, QStringLiteral("Erase may have failed: "), QStringLiteral("Erase failed"));
    } catch (const std::exception& e) {
        _report_exception(e, QStringLiteral("Erase failed: "));
    }
}

void CoinboxPage::reset_esp32()
{
    m.start->prepared_on_port(_board_start(false), [this](const QString&) -> PortTask {
        return [this, baud = get_baud_rate()](const QString& port) { _reset_task(port, baud); };
    });
}

void CoinboxPage::_reset_task(const QString& port, const QString& baud)
{
    m.log(QStringLiteral("Resetting coinbox..."));
    try {
        const ProcessResult r = run_esptool(reset_args(port, baud));
        if (r.exit_code == 0) {
            m.log(QStringLiteral("Reset command sent"), LogLevel::Success);
            return; // a reset that reached the board leaves the status alone
        }
        _report_tool_failure(r, QStringLiteral("Reset failed: "), QStringLiteral("Reset failed"));
    } catch (const std::exception& e) {
        _report_exception(e, QStringLiteral("Reset failed: "));
    }
}

void CoinboxPage::read_esp32_info()
{
    m.start->prepared_on_port(_board_start(false), [this](const QString&) -> PortTask {
        return [this, baud = get_baud_rate()](const QString& port) { _info_task(port, baud); };
    });
}

void CoinboxPage::_info_task(const QString& port, const QString& baud)
{
    m.log(QStringLiteral("Reading device info..."));
    try {
        const ProcessResult r = run_esptool(info_args(port, baud));
        const QStringList facts = info_lines(r.combined());
        if (r.exit_code == 0 && !facts.isEmpty()) {
            for (const QString& line : facts)
                m.log(line, LogLevel::Success);
            return; // facts that arrived leave the status alone
        }
        _report_tool_failure(r, QStringLiteral("Failed: "), QStringLiteral("Info failed"));
    } catch (const std::exception& e) {
        _report_exception(e, QStringLiteral("Failed: "));
    }
}
