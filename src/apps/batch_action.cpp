#include "apps/batch_action.h"

QStringList batch_command(const QString& action, const QString& package)
{
    if (action == QLatin1String("disable"))
        return {"shell", "pm", "disable-user", "--user", "0", package};
    if (action == QLatin1String("enable"))
        return {"shell", "pm", "enable", package};
    return {"shell", "pm", "uninstall", "-k", "--user", "0", package};
}

QString batch_action_word(const QString& action)
{
    return action.left(1).toUpper() + action.mid(1);
}

bool batch_succeeded(const QString& action, const QString& answer)
{
    // "Package com.example.app new state: disabled-user" (tests/fixtures/android/pm-disable-user.ok.txt),
    // "... new state: enabled" (pm-enable.ok.txt), "Success" (pm-uninstall-k-user0.ok.txt). A refusal
    // is an exception report on stderr or "Failure [not installed for 0]" on stdout.
    if (action == QLatin1String("disable"))
        return answer.contains(QLatin1String("new state: disabled-user"));
    if (action == QLatin1String("enable"))
        return answer.contains(QLatin1String("new state: enabled"));
    return answer.contains(QLatin1String("Success"));
}

QString batch_done_line(const QString& action, const QString& package)
{
    if (action == QLatin1String("disable"))
        return QStringLiteral("Disabled: %1").arg(package);
    if (action == QLatin1String("enable"))
        return QStringLiteral("Enabled: %1").arg(package);
    return QStringLiteral("Uninstalled: %1").arg(package);
}

QString first_answer_line(const QString& answer)
{
    for (const QString& line : answer.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return QString();
}
