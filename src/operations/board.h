#pragma once
#include "bridge/process_runner.h"
#include "operations/esptool_commands.h"
#include "operations/esptool_output.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class Bridge;
class Services;

// The flashing tool: found in the tool folder or on PATH (empty when neither has it).
QString esptool_path(const Services& services);
// Runs the tool with its command logged, its output freed of colour codes (esptool_output.h).
// With `on_output` the standard output is handed on piece by piece while it runs. Throws
// ToolNotFound("ESPTool not found"), CommandTimeout or CommandFailed.
ProcessResult run_esptool(Bridge& bridge, Services& services, const QStringList& args, int timeout_s = 120,
                          const std::function<void(const QByteArray&)>& on_output = {});

// What became of an erase, reset or flash of the coin box's board.
enum class BoardOutcome {
    Done,     // the tool did it
    Refused,  // the tool ran and did not do it: `line` is its cause (may be empty), `trouble` the port's
    Stopped,  // the tool was ended by a signal (no fault of the board): `line` says so
    TimedOut, // the tool did not finish in time
    NotRun,   // the tool is missing or did not start: `line` says why
};

struct BoardAnswer {
    BoardOutcome outcome = BoardOutcome::NotRun;
    // The tool's own line: its cause of a refusal, the abnormal end, or why it never ran.
    QString line;
    PortTrouble trouble = PortTrouble::Unknown;
    // What the tool printed, when it ran.
    ProcessResult answer;

    bool done() const { return outcome == BoardOutcome::Done; }
};

// The tool's answers judged. An erase is done only with its own success line or exit 0 as
// erase_succeeded reads it; a reset that exited 0 reached the board; a flash as flash_succeeded.
BoardAnswer judge_erase(const ProcessResult& r);
BoardAnswer judge_reset(const ProcessResult& r);
BoardAnswer judge_flash(const ProcessResult& r);
// Info is done when the tool exited 0 and printed facts (info_lines).
BoardAnswer judge_info(const ProcessResult& r);

// Worker tasks only; they throw nothing. `on_percent` follows the write percentages of a flash.
BoardAnswer erase_board(Bridge& bridge, Services& services, const QString& port, const QString& baud);
BoardAnswer reset_board(Bridge& bridge, Services& services, const QString& port, const QString& baud);
BoardAnswer read_board_info(Bridge& bridge, Services& services, const QString& port, const QString& baud);
BoardAnswer flash_board(Bridge& bridge, Services& services, const FlashRequest& request,
                        const std::function<void(double)>& on_percent);
