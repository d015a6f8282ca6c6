#include "bridge/package_answers.h"
#include "bridge/refusal_advice.h"
#include <QStringList>

bool enable_accepted(int exit_code, const QString& output)
{
    return exit_code == 0 || output.toLower().contains(QLatin1String("new state"));
}

bool disable_accepted(int exit_code, const QString& output)
{
    const QString o = output.toLower();
    return exit_code == 0 || o.contains(QLatin1String("new state")) || o.contains(QLatin1String("disabled"));
}

bool reinstall_counted(const QString& output)
{
    return output.toLower().contains(QLatin1String("installed"));
}

bool uninstall_accepted(int exit_code, const QString& output)
{
    return exit_code == 0 && output.contains(QLatin1String("Success"));
}

QString answer_first_line(const QString& output)
{
    const QStringList lines = output.split(QLatin1Char('\n'));
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String("Error:")))
            return line.trimmed();
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1String("Exception occurred while executing")))
            return line;
    }
    return {};
}

bool reinstall_accepted(int exit_code, const QString& output)
{
    return exit_code == 0 || reinstall_counted(output);
}

QString refusal_line(const ProcessResult& r)
{
    const QString from_stderr = answer_first_line(r.stderr_text);
    return from_stderr.isEmpty() ? answer_first_line(r.stdout_text) : from_stderr;
}

QString refusal_reason(const ProcessResult& r)
{
    const QString line = refusal_line(r);
    return explained_refusal(r.combined(), line.isEmpty() ? QStringLiteral("exit status %1").arg(r.exit_code) : line);
}

bool enabled_answer(const ProcessResult& r)
{
    return enable_accepted(r.exit_code, r.combined());
}

bool disabled_answer(const ProcessResult& r)
{
    return disable_accepted(r.exit_code, r.combined());
}

bool reinstall_counted_answer(const ProcessResult& r)
{
    return reinstall_counted(r.combined());
}

bool reinstalled_answer(const ProcessResult& r)
{
    return reinstall_accepted(r.exit_code, r.combined());
}

bool uninstalled_answer(const ProcessResult& r)
{
    return uninstall_accepted(r.exit_code, r.combined());
}
