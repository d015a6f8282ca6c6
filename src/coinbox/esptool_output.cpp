/*
 * Turns the flashing tool's printed output into answers: the chip, the progress, success or
 * failure, and the lines worth logging. The functions keep no state between calls and recognise
 * fixed English phrases, so a change in the tool's wording shows up here first. The line filters
 * share two helpers, which trim the lines and keep those holding a marker.
 */
#include "coinbox/esptool_output.h"

#include <QRegularExpression>

namespace {
QStringList trimmed_lines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << line.trimmed();
    return lines;
}

// Keeps the original order and skips blank lines. Markers match anywhere in a line.
QStringList lines_with_any(const QString& text, const QStringList& markers, Qt::CaseSensitivity cs)
{
    QStringList kept;
    for (const QString& line : trimmed_lines(text)) {
        if (line.isEmpty())
            continue;
        for (const QString& marker : markers) {
            if (line.contains(marker, cs)) {
                kept << line;
                // A line with several markers, such as "Writing" and "flash", is kept once.
                break;
            }
        }
    }
    return kept;
}
} // namespace

QString strip_escape_sequences(QString text)
{
    // CSI (ESC [ ... final byte), OSC (ESC ] ... BEL or ESC \\), then the short forms
    // (ESC, intermediate bytes, one final byte: "ESC ( B", "ESC M").
    static const QRegularExpression escapes(QStringLiteral(
        "\\x1B(?:\\[[0-?]*[ -/]*[@-~]|\\][^\\x07\\x1B]*(?:\\x07|\\x1B\\\\)|[ -/]*[0-~])"));
    // The order of the alternatives matters. The short form also accepts "[" as its final byte, so
    // if it were tried first, ESC "[31m" would lose only ESC and "[" and leave "31m" in the text.
    return text.remove(escapes);
}

// The earliest line with a marker wins, and the match is case-sensitive. "Chip is ESP32 (revision
// 1)" gives "ESP32 (revision 1)", which short_chip_name cuts to "ESP32".
std::optional<QString> parse_chip_line(const QString& combined_output)
{
    for (const QString& line : trimmed_lines(combined_output)) {
        for (const QLatin1String marker : {QLatin1String("Chip is"), QLatin1String("Chip type:")}) {
            const qsizetype at = line.indexOf(marker);
            if (at >= 0)
                return line.mid(at + marker.size()).trimmed();
        }
    }
    return std::nullopt;
}

QString short_chip_name(const QString& chip)
{
    return chip.section(QLatin1Char('('), 0, 0).trimmed();
}

std::optional<double> last_progress_percent(const QString& text)
{
    // tests/fixtures/esptool/v4.write_flash.ok.txt and v5.write_flash.ok.txt show the two forms.
    static const QRegularExpression percent(QStringLiteral(
        "\\((\\d{1,3}) %\\)|\\]\\s*(\\d{1,3}(?:\\.\\d)?)% \\d+/\\d+ bytes"));
    // One piece of output can hold several updates, so the newest is kept. "(45 %)" fills the
    // first group and gives 45; "] 45.2% 100/200 bytes" fills the second and gives 45.2. Without a
    // match the result stays empty, which differs from 0 percent.
    std::optional<double> last;
    auto it = percent.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        last = (m.hasCaptured(1) ? m.captured(1) : m.captured(2)).toDouble();
    }
    return last;
}

bool flash_succeeded(int exit_code, const QString& combined_output)
{
    return exit_code == 0 || combined_output.contains(QStringLiteral("Hash of data verified"));
}

QStringList flash_log_lines(const QString& combined_output)
{
    static const QStringList markers{"chip", "flash", "writing", "hash", "compressed", "leaving", "error", "failed"};
    return lines_with_any(combined_output, markers, Qt::CaseInsensitive);
}

QStringList info_lines(const QString& combined_output)
{
    static const QStringList markers{"Chip is", "Crystal is", "Features:", "MAC:", "flash size", "Manufacturer:"};
    return lines_with_any(combined_output, markers, Qt::CaseSensitive);
}

bool erase_succeeded(int exit_code, const QString& combined_output)
{
    return exit_code == 0 || combined_output.contains(QStringLiteral("Chip erase completed"));
}

// Both phrases are required, though not on the same line, because either alone can belong to a
// different failure.
bool port_permission_denied(const QString& combined_output)
{
    return combined_output.contains(QStringLiteral("Could not open"))
        && combined_output.contains(QStringLiteral("Permission denied"));
}

// Only Linux gets the group advice; elsewhere the message ends after the first sentence. $USER
// stays literal for the user's shell to expand.
QString port_permission_message(const QString& port, const QString& system)
{
    QString text = QStringLiteral("Cannot open %1: permission denied.").arg(port);
    if (system == QLatin1String("Linux"))
        text += QStringLiteral(" Add your user to the dialout group (sudo usermod -aG dialout $USER), then log in again");
    return text;
}
