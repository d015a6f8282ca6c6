#pragma once
#include "bridge/process_runner.h"

#include <QString>
#include <functional>

// How the package manager's answers are judged. Each needs the phone's own success line (a line
// of its own, never a word inside another line) and takes any refusal line as a refusal whatever
// the exit status (bridge/answer_lines.h).

// `pm enable {pkg}`: "Package {pkg} new state: enabled" (tests/fixtures/android/pm-enable.ok.txt).
bool package_enabled(const ProcessResult& r, const QString& package);
// `pm disable-user --user 0 {pkg}`: "Package {pkg} new state: disabled-user"
// (tests/fixtures/android/pm-disable-user.ok.txt).
bool package_disabled(const ProcessResult& r, const QString& package);
// `pm install-existing {pkg}`: "Package {pkg} installed for user: 0"
// (tests/fixtures/android/pm-install-existing.ok.txt).
bool package_reinstalled(const ProcessResult& r, const QString& package);
// `pm uninstall -k --user 0 {pkg}` and `pm uninstall {pkg}`: "Success"; a refusal reads
// "Failure [not installed for 0]" with exit 1 (tests/fixtures/android/pm-uninstall-k-user0.*).
bool package_uninstalled(const ProcessResult& r);

// `adb install` / `adb install-multiple` (and `pm uninstall`): exit 0, the line "Success" and no
// refusal line. A refusal still prints "Performing Streamed Install" first, and adb repeats the
// local path in it ("adb: failed to install {path}: Failure [...]"), so a file or folder named
// "Success..." must not count (tests/fixtures/android/adb-install.*).
bool install_accepted(const ProcessResult& r);
// The refusal code of an install ("INSTALL_FAILED_VERIFICATION_FAILURE"): the bracket after the
// last "Failure [" of the first refusal line holding one, past the path adb repeats; empty when
// there is none.
QString install_refusal_code(const ProcessResult& r);

// `adb pull` / `adb push` did their work: exit 0, no refusal line (a refusal prints "adb:
// error: ..." with exit 1, tests/fixtures/android/adb-pull.missing-remote.adb-modern.stderr.txt)
// and adb's count line "{path}: N file(s) pulled|pushed, ..." (adb-pull.*, adb-push.*): a stream
// cut short says nothing and moved nothing.
bool transfer_done(const ProcessResult& r);

// `cmd package set-home-activity {component}`: "Success"; refused with "Error: Failed to set
// default home." and exit 1 (tests/fixtures/android/cmd-package-set-home-activity.*).
bool home_activity_set(const ProcessResult& r);

// The same judges bound to their package, as a judged command takes them.
using PackageJudge = std::function<bool(const ProcessResult&)>;
PackageJudge enabled_answer(const QString& package);
PackageJudge disabled_answer(const QString& package);
PackageJudge reinstalled_answer(const QString& package);
bool uninstalled_answer(const ProcessResult& r);

// The line of a phone's answer that says what happened, for a log line: its first refusal line
// when it has one (dpm's "Error: ..." after its usage text on Android 10-11, am's "Error type 3",
// the exception line below pm's "Exception occurred while executing 'x':" banner), else its
// first line.
QString answer_first_line(const QString& output);
// The phone's first line about a refused command: standard error holds it when the phone
// wrote there (am, appops, pm exceptions; standard output then only echoes the intent), else
// standard output (pm uninstall, dumpsys deviceidle, dpm on Android 12-14).
QString refusal_line(const ProcessResult& r);
// The reason a log line gives for a refused command: the phone's refusal line with its advice
// when the refusal is a known one, else its first meaningful line, else "no answer from the
// phone" for exit 0 with nothing said (a stream cut short) or "exit status {n}".
QString refusal_reason(const ProcessResult& r);

// Whether a list command's answer is a list: exit status 0 and no refusal line, whatever the
// exit status said (adb's own "error: closed", "adb: no devices/emulators found" with status 1;
// an old bridge's exit-0 "Exception occurred while executing 'list':", "Error: ...",
// bridge/answer_lines.h). An answer that is not a list says why in its first line; an empty
// list is still a list here (operations/app_listing.h, `app_list_may_be_empty`).
bool list_answer_ok(int exit_code, const QString& combined_output);
