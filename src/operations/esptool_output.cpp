#include "operations/esptool_output.h"

#include <QRegularExpression>

namespace {
QStringList trimmed_lines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines << line.trimmed();
    return lines;
}

QStringList lines_with_any(const QString& text, const QStringList& markers, Qt::CaseSensitivity cs)
{
    QStringList kept;
    for (const QString& line : trimmed_lines(text)) {
        if (line.isEmpty())
            continue;
        for (const QString& marker : markers) {
            if (line.contains(marker, cs)) {
                kept << line;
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
    return text.remove(escapes);
}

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
    std::optional<double> last;
    auto it = percent.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        last = (m.hasCaptured(1) ? m.captured(1) : m.captured(2)).toDouble();
    }
    return last;
}

std::optional<double> FlashProgressReader::feed(const QByteArray& piece)
{
    // A 5.x progress line is under 100 characters; an open line longer than this is not one yet
    // and waits for its end instead of being scanned on every piece.
    constexpr qsizetype SHORT_LINE = 256;
    std::optional<double> newest;
    const QString text = decoder.decode(piece);
    qsizetype from = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        open_line += QStringView(text).mid(from, i - from);
        if (const std::optional<double> p = last_progress_percent(strip_escape_sequences(open_line)))
            newest = p;
        open_line.clear();
        from = i + 1;
    }
    open_line += QStringView(text).mid(from);
    // In-place progress (5.x in colour) ends its line only at 100 %: read the open line while
    // it is short enough to be one.
    if (!open_line.isEmpty() && open_line.size() <= SHORT_LINE && from < text.size()) {
        if (const std::optional<double> p = last_progress_percent(strip_escape_sequences(open_line)))
            newest = p;
    }
    return newest;
}

bool flash_succeeded(int exit_code, const QString& combined_output)
{
    return exit_code == 0 || combined_output.contains(QStringLiteral("Hash of data verified"));
}

QStringList flash_log_lines(const QString& combined_output)
{
    static const QStringList markers{"chip", "flash", "writing", "hash", "compressed", "leaving", "error", "failed"};
    // The tool prints a "Writing at ..." line per block (forty for a kiosk build): a run of them
    // is kept as its last one, which tells how far the write came.
    const auto progress = [](const QString& line) { return line.startsWith(QLatin1String("Writing at")); };
    QStringList kept;
    for (const QString& line : lines_with_any(combined_output, markers, Qt::CaseInsensitive)) {
        if (progress(line) && !kept.isEmpty() && progress(kept.last()))
            kept.last() = line;
        else
            kept << line;
    }
    return kept;
}

QStringList info_lines(const QString& combined_output)
{
    static const QStringList markers{"Chip is",  "Chip type:", "Crystal is",  "Crystal frequency:",
                                     "Features:", "MAC:",       "flash size", "Manufacturer:"};
    return lines_with_any(combined_output, markers, Qt::CaseSensitive);
}

bool erase_succeeded(int exit_code, const QString& combined_output)
{
    return exit_code == 0 || combined_output.contains(QStringLiteral("Chip erase completed"));
}

namespace {
bool contains_any(const QString& text, std::initializer_list<const char*> markers,
                  Qt::CaseSensitivity cs = Qt::CaseSensitive)
{
    for (const char* marker : markers) {
        if (text.contains(QLatin1String(marker), cs))
            return true;
    }
    return false;
}

// Lines that follow every failure and say nothing about this one.
bool is_boilerplate(const QString& line)
{
    return line.startsWith(QLatin1String("For troubleshooting steps visit"))
        || line.startsWith(QLatin1String("Note: This error originates from pySerial"))
        || line.startsWith(QLatin1String("Hard resetting via RTS pin"));
}
} // namespace

ToolFailure judge_failure(const QString& combined_output)
{
    ToolFailure f;
    const QStringList lines = trimmed_lines(combined_output);
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("A fatal error occurred:"))
            || line.startsWith(QLatin1String("A serial exception error occurred:"))) {
            f.cause = line;
            break;
        }
    }
    for (auto it = lines.crbegin(); f.cause.isEmpty() && it != lines.crend(); ++it) {
        if (!it->isEmpty() && !is_boilerplate(*it))
            f.cause = *it;
    }
    const QString& out = combined_output;
    // The order matters: a missing port's text reads "the port is busy or doesn't exist", and
    // 5.x's unplug ending names the port that could not be reopened after "Lost connection".
    if (contains_any(out, {"Could not exclusively lock port", "Access is denied"}))
        f.trouble = PortTrouble::Busy;
    else if (contains_any(out, {"Permission denied"})) {
        f.trouble = PortTrouble::NoPermission;
        // esptool's own line blames a busy or missing port; the serial library's line under it
        // ("([Errno 13] could not open port ...: [Errno 13] Permission denied: ...)") says why.
        for (const QString& line : lines) {
            if (line.contains(QLatin1String("Permission denied"))) {
                f.cause = line.startsWith(QLatin1Char('(')) && line.endsWith(QLatin1Char(')')) ? line.mid(1, line.size() - 2) : line;
                break;
            }
        }
    }
    else if (contains_any(out, {"Failed to connect"}))
        f.trouble = PortTrouble::NoAnswer;
    else if (needs_slower_baud(out) || contains_any(out, {"write failed", "Input/output error", "Packet content transfer stopped"}))
        f.trouble = PortTrouble::ConnectionLost;
    else if (contains_any(out, {"No such file or directory", "FileNotFoundError", "Could not open"}))
        f.trouble = PortTrouble::Missing;
    return f;
}

QString failure_status(const QString& failed, PortTrouble trouble)
{
    switch (trouble) {
    case PortTrouble::Missing: return failed + QStringLiteral(": no port");
    case PortTrouble::Busy: return failed + QStringLiteral(": port busy");
    case PortTrouble::NoPermission: return failed + QStringLiteral(": no permission");
    case PortTrouble::NoAnswer: return failed + QStringLiteral(": no answer");
    case PortTrouble::ConnectionLost: return failed + QStringLiteral(": connection lost");
    case PortTrouble::Unknown: break;
    }
    return failed;
}

QString failure_advice(PortTrouble trouble, const QString& system)
{
    switch (trouble) {
    case PortTrouble::Missing: return QStringLiteral("Check the USB cable, then pick the port again with \u21BB.");
    case PortTrouble::Busy: return QStringLiteral("Close the other program that uses the port, then try again.");
    case PortTrouble::NoPermission:
        return system == QLatin1String("Linux") ? QString::fromLatin1(DIALOUT_ADVICE)
                                                : QStringLiteral("Allow your user to open the port, then try again.");
    case PortTrouble::NoAnswer: return QStringLiteral("Hold the BOOT button while the tool connects.");
    case PortTrouble::ConnectionLost: return QStringLiteral("Try a slower baud rate");
    case PortTrouble::Unknown: break;
    }
    return QStringLiteral("Check the USB cable and try again.");
}

bool needs_slower_baud(const QString& combined_output)
{
    // tests/fixtures/esptool: v4.write_flash.write-timeout.txt (4.7), v4.11.write_flash.
    // serial-exception.txt ("Lost connection"), v*.write_flash.chip-stopped-responding.txt,
    // v4.erase_flash.stream-stopped.txt ("serial noise").
    return combined_output.contains(QLatin1String("timeout"), Qt::CaseInsensitive)
        || contains_any(combined_output, {"Lost connection", "The chip stopped responding", "serial noise",
                                          "No more data to read from the serial port"});
}

QString abnormal_end_line(const ProcessResult& r)
{
    if (!r.crashed)
        return QString();
#ifdef Q_OS_WIN
    return QStringLiteral("esptool ended abnormally");
#else
    if (r.signal <= 0)
        return QStringLiteral("esptool ended abnormally");
    return QStringLiteral("esptool was stopped (signal %1)").arg(r.signal);
#endif
}
