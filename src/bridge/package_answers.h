#pragma once
#include "bridge/process_runner.h"
#include <QString>

// How the package manager's answers are judged (tests on the lower-cased combined output).
bool enable_accepted(int exit_code, const QString& output);
bool disable_accepted(int exit_code, const QString& output);
// "pm install-existing" brought the package back.
bool reinstall_counted(const QString& output);
// "pm uninstall -k --user 0" removed the package: exit 0 and "Success"; a refusal reads
// "Failure [not installed for 0]" with exit 1 (tests/fixtures/android/pm-uninstall-k-user0.*).
bool uninstall_accepted(int exit_code, const QString& output);
// The same judges on a whole answer, as a judged command takes them.
bool enabled_answer(const ProcessResult& r);
bool disabled_answer(const ProcessResult& r);
bool reinstall_counted_answer(const ProcessResult& r);
bool reinstalled_answer(const ProcessResult& r);
bool uninstalled_answer(const ProcessResult& r);
// The line of a phone's answer that says what happened, for a log line: its "Error: ..." line
// when it has one (after dpm's usage text on Android 10-11, after am's "Error type 3"), else its
// first line, an exception banner ("Exception occurred while executing 'x':") giving way to the
// exception line below it.
QString answer_first_line(const QString& output);
// "pm install-existing" as a single action: exit 0, or "installed" in the output.
bool reinstall_accepted(int exit_code, const QString& output);
// The phone's first line about a refused command: standard error holds it when the phone
// wrote there (am, appops, pm exceptions; standard output then only echoes the intent), else
// standard output (pm uninstall, dumpsys deviceidle, dpm on Android 12-14).
QString refusal_line(const ProcessResult& r);
// The reason a log line gives for a refused command: the phone's refusal line with its advice
// when the refusal is a known one, else its first meaningful line, else "exit status {n}" for a
// command that said nothing.
QString refusal_reason(const ProcessResult& r);
