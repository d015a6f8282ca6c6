#pragma once
#include <QString>

// How the package manager's answers are judged (tests on the lower-cased combined output).
bool enable_accepted(int exit_code, const QString& output);
bool disable_accepted(int exit_code, const QString& output);
// "pm install-existing" brought the package back.
bool reinstall_counted(const QString& output);
// "pm uninstall -k --user 0" removed the package: exit 0 and "Success"; a refusal reads
// "Failure [not installed for 0]" with exit 1 (tests/fixtures/android/pm-uninstall-k-user0.*).
bool uninstall_accepted(int exit_code, const QString& output);
// The line of a phone's answer that says what happened, for a log line. An exception banner
// ("Exception occurred while executing 'x':", after an empty line) gives way to the exception
// line below it; a usage text (dpm on Android 10-11) gives way to its closing "Error: ..." line.
QString answer_first_line(const QString& output);
// "pm install-existing" as a single action: exit 0, or "installed" in the output.
bool reinstall_accepted(int exit_code, const QString& output);
