#pragma once
// Disable / enable / uninstall of one package: the command and the judgement of the phone's answer.
#include <QString>
#include <QStringList>

// The bridge arguments for `action` ("disable", "enable", "uninstall") on `package`.
QStringList batch_command(const QString& action, const QString& package);
// "Disable", "Enable", "Uninstall".
QString batch_action_word(const QString& action);
// Whether the phone's combined answer shows that the action took effect.
bool batch_succeeded(const QString& action, const QString& answer);
// "Disabled: {package}" and the like.
QString batch_done_line(const QString& action, const QString& package);
// The first non-empty line of the phone's answer (its refusal in a few words).
QString first_answer_line(const QString& answer);
