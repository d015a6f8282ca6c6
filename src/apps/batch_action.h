#pragma once
// Disable / enable / uninstall of one package: the command and the judgement of the phone's answer.
#include "bridge/process_runner.h"

#include <QString>
#include <QStringList>

// The bridge arguments for `action` ("disable", "enable", "uninstall") on `package`.
QStringList batch_command(const QString& action, const QString& package);
// "Disable", "Enable", "Uninstall".
QString batch_action_word(const QString& action);
// Whether the phone's answer shows that the action took effect on `package`: its own line
// "Package {package} new state: disabled-user" / "... new state: enabled", or "Success" for an
// uninstall (bridge/package_answers.h); a refusal line fails it whatever the exit status.
bool batch_succeeded(const QString& action, const QString& package, const ProcessResult& answer);
// "Disabled: {package}" and the like.
QString batch_done_line(const QString& action, const QString& package);
// The first non-empty line of the phone's answer (its refusal in a few words).
QString first_answer_line(const QString& answer);
