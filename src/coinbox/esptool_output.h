#pragma once
// What the program reads from the flashing tool's output, as plain functions over text.
#include <QString>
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

// A flash worked when the tool exited with 0 or said "Hash of data verified".
bool flash_succeeded(int exit_code, const QString& combined_output);
// The flash output lines worth logging, trimmed, in output order.
QStringList flash_log_lines(const QString& combined_output);
// The board facts of an info run, trimmed, in output order.
QStringList info_lines(const QString& combined_output);
// The port is there but this user may not open it: pySerial's "Permission denied" inside the
// tool's "Could not open" error (tests/fixtures/esptool/v4.flash_id.port-denied.txt).
bool port_permission_denied(const QString& combined_output);
// The log line for such a port, with the fix where the system has one: on Linux the serial
// ports belong to the dialout group (Debian, Ubuntu).
QString port_permission_message(const QString& port, const QString& system);
// An erase worked when the tool exited with 0 or said "Chip erase completed".
bool erase_succeeded(int exit_code, const QString& combined_output);
