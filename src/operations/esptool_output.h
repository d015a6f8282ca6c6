#pragma once
// What the program reads from the flashing tool's output, as plain functions over text.
#include "bridge/process_runner.h"

#include <QString>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

// Removes terminal escape sequences (colours, cursor moves, line erasing). esptool 5 writes
// them even into a pipe when TERM names a colour terminal (tests/fixtures/esptool/
// v5.write_flash.ok.term-xterm.txt), so every test and log line works on the stripped text.
QString strip_escape_sequences(QString text);

// The chip description from a detect or info run: the text after the first "Chip is" (4.x) or,
// failing that on the same line, after "Chip type:" (5.x), trimmed; the first such line wins.
std::optional<QString> parse_chip_line(const QString& combined_output);
// "ESP32-D0WDQ6 (revision 1)" -> "ESP32-D0WDQ6".
QString short_chip_name(const QString& chip);

// The last write percentage in `text`: 4.x "(NN %)" or 5.x "[====>  ]  NN.N% a/b bytes".
std::optional<double> last_progress_percent(const QString& text);

// Reads the write percentage from the tool's output as it arrives, each byte once: a
// percentage split over two pieces is read when its line is complete (or when the open line is
// short enough to be a progress line), and a long line is never scanned again.
class FlashProgressReader {
public:
    // The newest percentage that `piece` completed or brought, if any.
    std::optional<double> feed(const QByteArray& piece);

private:
    QStringDecoder decoder{QStringDecoder::System};
    QString open_line; // output since the last carriage return or line feed
};

// A flash worked when the tool exited with 0 or said "Hash of data verified".
bool flash_succeeded(int exit_code, const QString& combined_output);
// The flash output lines worth logging, trimmed, in output order.
QStringList flash_log_lines(const QString& combined_output);
// The board facts of an info run, trimmed, in output order: 4.x "Chip is", "Crystal is", 5.x
// "Chip type:", "Crystal frequency:", and from both "Features:", "MAC:", "flash size",
// "Manufacturer:".
QStringList info_lines(const QString& combined_output);
// An erase worked when the tool exited with 0 or said "Chip erase completed".
bool erase_succeeded(int exit_code, const QString& combined_output);

// What a failed run says about the board's port and cable.
enum class PortTrouble {
    Unknown,        // nothing the program recognises
    Missing,        // the port is not there (unplugged, wrong name)
    Busy,           // another process holds the port (4.8+ lock, Windows "Access is denied")
    NoPermission,   // the user may not open the port (Linux: not in the dialout group)
    NoAnswer,       // the port opened but the chip did not answer ("Failed to connect")
    ConnectionLost, // the chip went silent or the line broke while the tool worked
};

struct ToolFailure {
    PortTrouble trouble = PortTrouble::Unknown;
    // The tool's "A fatal error occurred: ..." or "A serial exception error occurred: ..." line,
    // else its last meaningful line; empty when the tool printed nothing.
    QString cause;
};

// Why a run that exited non-zero or lacked its success text failed.
ToolFailure judge_failure(const QString& combined_output);
// The status text for a failed operation: `failed` ("Not detected", "Erase failed") with the
// trouble after a colon when it is known ("Not detected: port busy").
QString failure_status(const QString& failed, PortTrouble trouble);
// The one thing to try after a failure, for the running system ("Linux", "Darwin", "Windows").
QString failure_advice(PortTrouble trouble, const QString& system);
// The advice every operation logs when Linux refused the port.
inline constexpr const char* DIALOUT_ADVICE = "Add your user to the dialout group, then log in again";
// Whether a slower baud rate is worth trying: 4.7's "Write timeout", and the lost connection,
// stopped chip, serial noise and "No more data to read" (5.3.1+) endings of 4.8+ and 5.x.
bool needs_slower_baud(const QString& combined_output);

// The line for a tool that did not end by itself: "esptool was stopped (signal N)" (killed by
// someone else, or out of memory: no fault of the board or the cable), "esptool ended abnormally"
// on Windows; empty when it exited normally.
QString abnormal_end_line(const ProcessResult& r);
