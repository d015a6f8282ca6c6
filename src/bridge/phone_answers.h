#pragma once
#include "bridge/phone.h"
#include "bridge/process_runner.h"

#include <QString>

// `adb reboot` / `adb reboot recovery` was taken by the bridge: exit 0 and no refusal line. It
// prints nothing when it goes through; adb refuses with "error: device unauthorized." (exit 1,
// tests/fixtures/android/adb-reboot.unauthorized.stderr.txt), "error: closed", "error: no
// devices/emulators found".
bool reboot_sent(const ProcessResult& r);

// What adb itself said about a call `args`, apart from the phone's words: standard error, and for
// push and pull standard output as well. Debian's adb (29.0.6) prints push's and pull's errors
// there ("adb: error: failed to get feature set: no devices/emulators found",
// tests/fixtures/android/adb-pull.no-device.adb-29.0.6.txt), later clients on standard error;
// neither stream of theirs carries a phone command's output.
QString adb_own_words(const QStringList& args, const ProcessResult& r);

// Whether adb's standard error says that `phone` is not there: not found (by serial, or by
// transport id), or offline.
bool answer_says_phone_gone(const QString& stderr_text, const Phone& phone);
