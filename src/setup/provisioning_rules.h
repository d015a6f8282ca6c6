#pragma once
#include "bridge/process_runner.h"

#include <QString>

// How the install wizards and the launcher actions judge the phone's answers. Success is the
// phone's own line, never a word inside another line: adb's refusal repeats the APK's path
// ("adb: failed to install /x/SuccessPlanner.apk: Failure [...]"). The device owner's answers
// are judged with its operation (operations/device_owner_rules.h).

// An install that did not succeed but whose refusal names a verification failure is retried
// once with the low-target-SDK bypass.
// (Success itself is `install_accepted`, bridge/package_answers.h.)
bool install_needs_bypass_retry(const ProcessResult& r);

// The first `n` characters of a command's output, as shown in a status line.
QString first_chars(const QString& output, int n = 100);
// What a wizard's status line says of a refused answer: the phone's known refusal line with its
// advice, else the answer's first 100 characters, else (nothing said) `refusal_reason`'s words.
QString refused_text(const ProcessResult& r);

// The version chosen in a menu entry ("v4.2.0" -> "4.2.0"; "Latest" stays).
QString version_from_menu(const QString& entry);

// Where a launcher build of `version` comes from and what it is called locally.
struct ApkSource {
    QString url;
    QString file_name;
};
// `dir_url` is the listing folder, `latest_url`/`latest_file` the names fixed at start-up,
// `file_for_version` maps a bare version to its file name.
ApkSource apk_source(const QString& version, const QString& dir_url, const QString& latest_url,
                     const QString& latest_file, QString (*file_for_version)(const QString&));
