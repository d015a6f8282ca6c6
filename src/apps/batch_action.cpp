/*
 * Turns an action word and a package id into bridge arguments, judges what came back and words the
 * result. The answer must be judged with the same action that built the command. Any word other
 * than "disable" and "enable" falls through to the uninstall form, so a new action needs its own
 * branch in the command, the judgement and the closing line.
 */
#include "apps/batch_action.h"
#include "bridge/package_answers.h"

QStringList batch_command(const QString& action, const QString& package)
{
    if (action == QLatin1String("disable"))
        return {"shell", "pm", "disable-user", "--user", "0", package};
    if (action == QLatin1String("enable"))
        return {"shell", "pm", "enable", package};
    // "-k" keeps the app's data and cache, and "--user 0" removes it for that user alone.
    return {"shell", "pm", "uninstall", "-k", "--user", "0", package};
}

QString batch_action_word(const QString& action)
{
    return action.left(1).toUpper() + action.mid(1);
}

bool batch_succeeded(const QString& action, const QString& package, const ProcessResult& answer)
{
    if (action == QLatin1String("disable"))
        return package_disabled(answer, package);
    if (action == QLatin1String("enable"))
        return package_enabled(answer, package);
    return package_uninstalled(answer);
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
