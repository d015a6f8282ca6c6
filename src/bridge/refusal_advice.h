#pragma once
#include <QString>

// One sentence of advice for a refusal the phone (or adb on its behalf) printed, found by the
// code or wording in `line`; empty when the line holds no refusal this table knows. The keys are
// the texts phones really print: "Failure [INSTALL_FAILED_...]" from adb install, "Failure
// [DELETE_FAILED_...]" from pm uninstall, the exception lines of pm and dpm.
QString refusal_advice(const QString& line);

// The line of a phone's whole answer that carries a known refusal (the "Failure [...]" line after
// "Performing Streamed Install", the exception line inside a stack trace); empty when none does.
QString known_refusal_line(const QString& answer);

// What a log line or message box shows for a refused command: the phone's own refusal line
// followed by the advice, when the answer holds a refusal the table knows; `otherwise` (what the
// caller showed before: the whole answer, its first line, its first characters) when not.
QString explained_refusal(const QString& answer, const QString& otherwise);
