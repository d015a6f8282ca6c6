// Detect, flash, erase, reset and info: checks on the UI thread, then one worker task each, one
// at a time.
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include <QMainWindow>
#include "ui/palette.h"
#include "coinbox/coinbox_page.h"
#include "operations/board.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLineEdit>

// Gathers what the start helper needs for a board operation. The port is handed over as a
// function, so it is read when the helper asks for it and not when this is built. The last
// function receives "held" and inverts it, because the controls are enabled exactly when the board
// is not held.
BoardStart CoinboxPage::_board_start(bool box_when_no_tool)
{
    return {board_busy, m.esptool_ready, box_when_no_tool, [this] { return get_selected_port(); },
            [this](bool held) { _set_board_controls_enabled(!held); }};
}

void CoinboxPage::_report_exception(const std::exception& e, const QString& prefix)
{
    // The cast on a pointer gives null for other exception types instead of throwing, so one
    // handler can tell a time-out from the rest.
    const bool timeout = dynamic_cast<const CommandTimeout*>(&e) != nullptr;
    m.log(prefix + error_text(e), LogLevel::Error);
    _set_esp_status(timeout ? QStringLiteral("Timeout") : QStringLiteral("Error"), ERROR_COLOR);
}

// Judges both output streams together. The dialout advice is given whether or not the cause itself
// is logged, so log_cause silences only the cause line.
ToolFailure CoinboxPage::_judge_and_log_cause(const ProcessResult& r, bool log_cause)
{
    const ToolFailure f = judge_failure(r.combined());
    if (log_cause && !f.cause.isEmpty())
        m.log(f.cause, LogLevel::Warning);
    _log_dialout_advice(f.trouble);
    return f;
}

// The first prefix is for a tool that ran and was refused or stopped, the second for one that
// timed out or never ran. The status text is used only in the first two cases; the others show the
// fixed "Timeout" or "Error".
void CoinboxPage::_report_board_failure(const BoardAnswer& a, const QString& failed_prefix, const QString& not_run_prefix,
                                        const QString& status)
{
    switch (a.outcome) {
    case BoardOutcome::Done:
        return;
    case BoardOutcome::Stopped:
        // A tool ended by a signal says nothing of the board: no port advice.
        m.log(failed_prefix + a.line, LogLevel::Error);
        _set_esp_status(status + QStringLiteral(": stopped"), ERROR_COLOR);
        return;
    case BoardOutcome::Refused:
        _log_dialout_advice(a.trouble);
        m.log(failed_prefix + a.line, LogLevel::Warning);
        _set_esp_status(failure_status(status, a.trouble), ERROR_COLOR);
        return;
    case BoardOutcome::TimedOut:
    case BoardOutcome::NotRun:
        m.log(not_run_prefix + a.line, LogLevel::Error);
        _set_esp_status(a.outcome == BoardOutcome::TimedOut ? QStringLiteral("Timeout") : QStringLiteral("Error"), ERROR_COLOR);
        return;
    }
}

void CoinboxPage::_log_dialout_advice(PortTrouble trouble)
{
    // Both conditions must hold: the advice concerns a Linux group, so a permission trouble on
    // another system passes without it.
    if (trouble == PortTrouble::NoPermission && platform_system(m.settings) == QLatin1String("Linux"))
        m.log(QString::fromLatin1(DIALOUT_ADVICE), LogLevel::Warning);
}

void CoinboxPage::detect_esp32()
{
    // Detection takes no setting but the port, so it needs no preparing step like the other
    // operations.
    m.start->on_port(_board_start(true), [this](const QString& port) { _detect_task(port); });
}

void CoinboxPage::_detect_task(const QString& port)
{
    m.log(QStringLiteral("Detecting coinbox on %1...").arg(port));
    _set_esp_status(QStringLiteral("Detecting..."), TEXT_SECONDARY);
    // This task calls the tool runner directly, so its exceptions arrive here; the other tasks
    // receive a BoardAnswer whose outcome already covers time-outs and failed starts.
    try {
        const ProcessResult r = run_esptool(detect_args(port));
        // The chip line is looked for before anything else: once the chip is named, the detection
        // counts as a success whatever the exit code.
        if (const std::optional<QString> chip = parse_chip_line(r.combined())) {
            m.log(QStringLiteral("Detected: %1").arg(*chip), LogLevel::Success);
            _set_esp_status(short_chip_name(*chip), SUCCESS_COLOR);
            return;
        }
        // Has to come before the output is judged, or a tool that was stopped could be reported as
        // a port trouble.
        if (const QString ended = abnormal_end_line(r); !ended.isEmpty()) {
            m.log(QStringLiteral("Detection failed: %1").arg(ended), LogLevel::Error);
            _set_esp_status(QStringLiteral("Not detected: stopped"), ERROR_COLOR);
            return;
        }
        const ToolFailure f = _judge_and_log_cause(r, true);
        // Only a board that did not answer gets the BOOT button hint; other troubles are named in
        // the status by failure_status.
        if (f.trouble == PortTrouble::NoAnswer) {
            m.log(QStringLiteral("Connection failed. Hold BOOT button."), LogLevel::Warning);
            _set_esp_status(QStringLiteral("Connect failed"), ERROR_COLOR);
        } else {
            m.log(QStringLiteral("Not detected"), LogLevel::Warning);
            _set_esp_status(failure_status(QStringLiteral("Not detected"), f.trouble), ERROR_COLOR);
        }
    } catch (const CommandTimeout&) {
        // This handler must stand before the one for std::exception, from which CommandTimeout
        // derives, or the hint would be lost.
        m.log(QStringLiteral("Timed out. Hold BOOT button."), LogLevel::Error);
        _set_esp_status(QStringLiteral("Timeout"), ERROR_COLOR);
    } catch (const std::exception& e) {
        _report_exception(e, QStringLiteral("Detection failed: "));
    }
}

void CoinboxPage::flash_esp32()
{
    // The preparing step reads the widgets and asks the user, then returns the task to run. An
    // empty task calls the flash off.
    m.start->prepared_on_port(_board_start(true), [this](const QString& port) -> PortTask {
        const QString file = esp_firmware_path->text().trimmed();
        const QFileInfo info(file);
        // Handed to the tool as one argument; anything but a readable file is refused here.
        if (file.isEmpty() || !info.isFile() || !info.isReadable()) {
            m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Select a valid firmware file"));
            return {};
        }
        // A copy of all settings is taken here, so the question and the flash use the same values
        // even if the widgets change later.
        const FlashRequest request{port, get_baud_rate(), get_flash_mode(), get_flash_freq(),
                                   esp_erase_before->isChecked(), file};
        // All four values go in with one arg call, so a "%" sequence in the file name is not
        // mistaken for a placeholder.
        const QString question = QStringLiteral("Flash firmware to coinbox?\n\nPort: %1\nFile: %2\nSpeed: %3 baud\nErase first: %4")
                                     .arg(request.port, info.fileName(), request.baud,
                                          request.erase_all ? QStringLiteral("Yes") : QStringLiteral("No"));
        if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Flash Firmware"), question))
            return {};
        // The port argument is ignored because the request already holds the port the user
        // confirmed.
        return [this, request](const QString&) { _flash_task(request); };
    });
}

void CoinboxPage::_flash_task(const FlashRequest& request)
{
    m.log(QStringLiteral("Flashing %1...").arg(QFileInfo(request.file).fileName()));
    _set_esp_status(QStringLiteral("Flashing..."), WARNING_COLOR);
    // A flash takes a minute or more: the progress row follows the percentages the tool prints.
    m.show_progress(QStringLiteral("Flashing..."));
    const BoardAnswer answer = flash_board(*m.bridge, *m.services, request, [this](double percent) { m.update_progress(percent); });
    // Hidden before the outcome is looked at, so that no branch below can leave the progress row
    // standing.
    m.hide_progress();
    switch (answer.outcome) {
    case BoardOutcome::TimedOut:
        m.log(QStringLiteral("Flash timed out"), LogLevel::Error);
        _set_esp_status(QStringLiteral("Timeout"), ERROR_COLOR);
        // A time-out carries no judged trouble, so NoAnswer is passed to choose the advice.
        _show_flash_failure(QStringLiteral("The tool did not finish in time."), PortTrouble::NoAnswer);
        return;
    case BoardOutcome::NotRun: // the tool missing or not starting: no board advice
        // The empty texts are never shown: for NotRun only the second prefix is used, and the
        // status is "Error".
        _report_board_failure(answer, QString(), QStringLiteral("Flash failed: "), QString());
        return;
    default:
        // Done, Stopped and Refused come here, the outcomes where the tool ran to some end and its
        // output can be logged.
        _report_flash(answer);
    }
}

void CoinboxPage::_report_flash(const BoardAnswer& answer)
{
    const QString out = answer.answer.combined();
    if (answer.done()) {
        for (const QString& line : flash_log_lines(out))
            m.log(line);
        m.log(QStringLiteral("Flash complete!"), LogLevel::Success);
        _set_esp_status(QStringLiteral("Flash OK"), SUCCESS_COLOR);
        // The message box is posted instead of opened here, because this code runs in the worker
        // task and Qt widgets belong to the UI thread.
        m.post([this] {
            m.dialogs->info(m.root, QStringLiteral("Success"), QStringLiteral("Firmware flashed!\nCoinbox will restart automatically."));
        });
        return;
    }
    if (answer.outcome == BoardOutcome::Stopped) {
        const QString ended = answer.line;
        for (const QString& line : flash_log_lines(out))
            m.log(line);
        m.log(ended, LogLevel::Error);
        _set_esp_status(QStringLiteral("Flash failed: stopped"), ERROR_COLOR);
        // The text is captured by value, since this function may have returned before the posted
        // box opens.
        m.post([this, ended] { m.dialogs->error(m.root, QStringLiteral("Error"), QStringLiteral("Flash failed: %1").arg(ended)); });
        return;
    }
    // The cause stands among the tool's lines, where it was printed, as a warning.
    bool cause_logged = false;
    for (const QString& line : flash_log_lines(out)) {
        // Only the first line equal to the cause becomes a warning: if the tool printed it twice,
        // the second is logged as plain information.
        const bool is_cause = !cause_logged && line == answer.line;
        cause_logged = cause_logged || is_cause;
        m.log(line, is_cause ? LogLevel::Warning : LogLevel::Info);
    }
    // The cause may be missing from the lines picked for the log; it is then added after them, so
    // it is not lost.
    if (!cause_logged && !answer.line.isEmpty())
        m.log(answer.line, LogLevel::Warning);
    _log_dialout_advice(answer.trouble);
    m.log(QStringLiteral("Flash may have failed"), LogLevel::Error);
    // Judged on the whole output and not on the cause line, so the hint can appear beside any
    // trouble.
    if (needs_slower_baud(out))
        m.log(QStringLiteral("Try a slower baud rate"), LogLevel::Warning);
    _set_esp_status(failure_status(QStringLiteral("Flash failed"), answer.trouble), ERROR_COLOR);
    _show_flash_failure(answer.line.isEmpty() ? QStringLiteral("The tool gave no reason.") : answer.line, answer.trouble);
}

void CoinboxPage::_show_flash_failure(const QString& cause, PortTrouble trouble)
{
    // The text is completed before posting, so the posted function needs nothing but the finished
    // string.
    const QString text = QStringLiteral("Flash failed: %1\n\n%2").arg(cause, failure_advice(trouble, platform_system(m.settings)));
    m.post([this, text] { m.dialogs->error(m.root, QStringLiteral("Error"), text); });
}

void CoinboxPage::erase_esp32()
{
    // The question is fixed, so it can be handed to the start helper; the flash asks its own
    // because the text quotes the chosen file and settings.
    const Confirm confirm{QStringLiteral("Factory Reset"),
                          QStringLiteral("Erase all flash memory?\nThis deletes all data!\nHold BOOT button if needed.")};
    m.start->prepared_on_port(_board_start(false), [this](const QString&) -> PortTask {
        // The baud rate is read while the task is being prepared and stored in it, so the worker
        // never touches the widget.
        return [this, baud = get_baud_rate()](const QString& port) { _erase_task(port, baud); };
    }, confirm);
}

void CoinboxPage::_erase_task(const QString& port, const QString& baud)
{
    m.log(QStringLiteral("Erasing flash..."));
    _set_esp_status(QStringLiteral("Erasing..."), WARNING_COLOR);
    const BoardAnswer answer = erase_board(*m.bridge, *m.services, port, baud);
    if (!answer.done()) {
        // A refusal or a stopped tool reads "Erase may have failed: ...", a time-out or a failed
        // start "Erase failed: ...". The return keeps the success lines below from following a
        // failure.
        _report_board_failure(answer, QStringLiteral("Erase may have failed: "), QStringLiteral("Erase failed: "),
                              QStringLiteral("Erase failed"));
        return;
    }
    m.log(QStringLiteral("Flash erased!"), LogLevel::Success);
    _set_esp_status(QStringLiteral("Erased"), SUCCESS_COLOR);
}

// Starts without a confirmation, unlike erasing, and takes the baud rate along in the same way.
void CoinboxPage::reset_esp32()
{
    m.start->prepared_on_port(_board_start(false), [this](const QString&) -> PortTask {
        return [this, baud = get_baud_rate()](const QString& port) { _reset_task(port, baud); };
    });
}

void CoinboxPage::_reset_task(const QString& port, const QString& baud)
{
    m.log(QStringLiteral("Resetting coinbox..."));
    const BoardAnswer answer = reset_board(*m.bridge, *m.services, port, baud);
    if (!answer.done()) {
        // Both prefixes are the same here, so the log line differs between outcomes only in its
        // level and in the text after the prefix.
        _report_board_failure(answer, QStringLiteral("Reset failed: "), QStringLiteral("Reset failed: "), QStringLiteral("Reset failed"));
        return;
    }
    m.log(QStringLiteral("Reset command sent"), LogLevel::Success); // a reset that reached the board leaves the status alone
}

void CoinboxPage::read_esp32_info()
{
    m.start->prepared_on_port(_board_start(false), [this](const QString&) -> PortTask {
        // The outer function's port is unused; the task works with the port it is given when it
        // runs.
        return [this, baud = get_baud_rate()](const QString& port) { _info_task(port, baud); };
    });
}

void CoinboxPage::_info_task(const QString& port, const QString& baud)
{
    m.log(QStringLiteral("Reading device info..."));
    const BoardAnswer answer = read_board_info(*m.bridge, *m.services, port, baud);
    if (!answer.done()) {
        // Only a failure changes the status, to "Info failed: stopped" for example when the tool
        // was ended from outside.
        _report_board_failure(answer, QStringLiteral("Failed: "), QStringLiteral("Failed: "), QStringLiteral("Info failed"));
        return;
    }
    // Both streams are searched for facts, and each line found is logged on its own; if none is
    // found, nothing more is logged.
    for (const QString& line : info_lines(answer.answer.combined()))
        m.log(line, LogLevel::Success); // facts that arrived leave the status alone
}
