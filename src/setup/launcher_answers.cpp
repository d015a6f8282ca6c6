/*
 * Judges phone answers to a force-stop and a factory-reset broadcast, and picks the refusal line
 * to log.
 */
#include "setup/launcher_answers.h"
#include "bridge/answer_lines.h"
#include "bridge/package_answers.h"

#include <QStringList>

bool app_closed(const ProcessResult& r)
{
    return quietly_accepted(r);
}

bool master_clear_sent(const ProcessResult& r)
{
    // Both output streams are searched, so a denial outweighs a completion line.
    return accepted_with_line_starting(r, QStringLiteral("Broadcast completed"))
        && !r.combined().contains(QLatin1String("Permission Denial"));
}

QString master_clear_refusal(const ProcessResult& r)
{
    for (const QString& line : r.combined().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("Security exception")))
            return line.trimmed();
    return refusal_reason(r);
}
