#pragma once
// Disable / enable / uninstall of one package: the command and the judgement of the phone's answer.
#include "bridge/process_runner.h"

#include <QString>
#include <QStringList>

// What the Apps page's batch buttons do to each selected package.
enum class BatchAction { Disable, Enable, Uninstall };

// The bridge arguments for `action` on `package`.
QStringList batch_command(BatchAction action, const QString& package);
// "Disable", "Enable", "Uninstall".
QString batch_action_word(BatchAction action);
// Whether the phone's answer shows that the action took effect on `package`: its own line
// "Package {package} new state: disabled-user" / "... new state: enabled", or "Success" for an
// uninstall (bridge/package_answers.h); a refusal line fails it whatever the exit status.
bool batch_succeeded(BatchAction action, const QString& package, const ProcessResult& answer);
// "Disabled: {package}" and the like.
QString batch_done_line(BatchAction action, const QString& package);
// The first non-empty line of the phone's answer (its refusal in a few words).
QString first_answer_line(const QString& answer);
