#include "setup/launcher_answers.h"
#include "bridge/package_answers.h"

#include <QStringList>

bool app_closed(const ProcessResult& r)
{
    return r.exit_code == 0;
}

bool master_clear_sent(const ProcessResult& r)
{
    const QString answer = r.combined();
    return r.exit_code == 0 && answer.contains(QLatin1String("Broadcast completed"))
        && !answer.contains(QLatin1String("Security exception")) && !answer.contains(QLatin1String("Permission Denial"));
}

QString master_clear_refusal(const ProcessResult& r)
{
    for (const QString& line : r.combined().split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("Security exception")))
            return line.trimmed();
    return refusal_reason(r);
}
