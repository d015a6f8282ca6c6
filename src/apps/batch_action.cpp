#include "apps/batch_action.h"
#include "bridge/package_answers.h"

QStringList batch_command(BatchAction action, const QString& package)
{
    switch (action) {
    case BatchAction::Disable:
        return {"shell", "pm", "disable-user", "--user", "0", package};
    case BatchAction::Enable:
        return {"shell", "pm", "enable", package};
    case BatchAction::Uninstall:
        break;
    }
    return {"shell", "pm", "uninstall", "-k", "--user", "0", package};
}

QString batch_action_word(BatchAction action)
{
    switch (action) {
    case BatchAction::Disable:
        return QStringLiteral("Disable");
    case BatchAction::Enable:
        return QStringLiteral("Enable");
    case BatchAction::Uninstall:
        break;
    }
    return QStringLiteral("Uninstall");
}

bool batch_succeeded(BatchAction action, const QString& package, const ProcessResult& answer)
{
    switch (action) {
    case BatchAction::Disable:
        return package_disabled(answer, package);
    case BatchAction::Enable:
        return package_enabled(answer, package);
    case BatchAction::Uninstall:
        break;
    }
    return package_uninstalled(answer);
}

QString batch_done_line(BatchAction action, const QString& package)
{
    switch (action) {
    case BatchAction::Disable:
        return QStringLiteral("Disabled: %1").arg(package);
    case BatchAction::Enable:
        return QStringLiteral("Enabled: %1").arg(package);
    case BatchAction::Uninstall:
        break;
    }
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
