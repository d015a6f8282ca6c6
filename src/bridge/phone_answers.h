#pragma once
#include "bridge/phone.h"
#include "bridge/process_runner.h"

#include <QString>

// `adb reboot` / `adb reboot recovery` was taken by the bridge: exit 0 and no refusal line. It
// prints nothing when it goes through; adb refuses with "error: device unauthorized." (exit 1,
// tests/fixtures/android/adb-reboot.unauthorized.stderr.txt), "error: closed", "error: no
// devices/emulators found".
bool reboot_sent(const ProcessResult& r);

// Whether adb's standard error says that `phone` is not there: not found (by serial, or by
// transport id), or offline.
bool answer_says_phone_gone(const QString& stderr_text, const Phone& phone);
