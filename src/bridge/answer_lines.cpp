/*
 * Splits an answer into trimmed lines and decides from them whether a command was refused or
 * accepted. The acceptance checks all pass through quietly_accepted(), so one refusal line on
 * either stream outweighs both exit 0 and a success line. A new refusal wording therefore belongs
 * in is_refusal_line(), where it reaches them all.
 */
#include "bridge/answer_lines.h"

#include <QRegularExpression>

QStringList answer_lines(const QString& text)
{
    QStringList lines;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool is_refusal_line(const QString& raw)
{
    static const QStringList openings = {
        QStringLiteral("Exception occurred while executing"),
        QStringLiteral("Error:"),
        QStringLiteral("Error type "),
        QStringLiteral("error:"),
        QStringLiteral("adb: failed"),
        QStringLiteral("adb: error"),
        QStringLiteral("Failure ["),
        QStringLiteral("Failure:"),
        QStringLiteral("Unknown command"),
        QStringLiteral("Unknown package:"),
        QStringLiteral("Security exception"),
    };
    // "java.lang.SecurityException: ...", "android.content.pm.PackageManager$NameNotFoundException: ..."
    static const QRegularExpression exception_line(QStringLiteral("^([A-Za-z_$][\\w$]*\\.)+[\\w$]*Exception(:|$)"));
    const QString line = raw.trimmed();
    for (const QString& opening : openings)
        if (line.startsWith(opening))
            return true;
    // At least one dotted part must precede the class name: "java.lang.SecurityException: x"
    // matches, a bare "SecurityException: x" does not.
    return exception_line.match(line).hasMatch();
}

QString first_refusal_line(const ProcessResult& r)
{
    for (const QString* stream : {&r.stderr_text, &r.stdout_text})
        for (const QString& line : answer_lines(*stream))
            if (is_refusal_line(line))
                return line;
    return {};
}

bool quietly_accepted(const ProcessResult& r)
{
    // An answer with no text at all passes here, so a command that should print something needs
    // one of the accepted_with_line checks.
    return r.exit_code == 0 && first_refusal_line(r).isEmpty();
}

namespace {
bool has_line(const ProcessResult& r, const QString& text, bool whole)
{
    for (const QString* stream : {&r.stdout_text, &r.stderr_text})
        for (const QString& line : answer_lines(*stream))
            if (whole ? line == text : line.startsWith(text))
                return true;
    return false;
}
} // namespace

bool accepted_with_line(const ProcessResult& r, const QString& line)
{
    return quietly_accepted(r) && has_line(r, line, true);
}

bool accepted_with_line_starting(const ProcessResult& r, const QString& prefix)
{
    return quietly_accepted(r) && has_line(r, prefix, false);
}

bool answer_empty(const ProcessResult& r)
{
    // Streams holding only spaces or line ends count as empty.
    return r.exit_code == 0 && r.stdout_text.trimmed().isEmpty() && r.stderr_text.trimmed().isEmpty();
}
