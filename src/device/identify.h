#pragma once
#include "bridge/process_runner.h"

#include <QString>
#include <QStringList>

// Finding one phone among many on the bench: its screen woken and a one-second vibration.

// `input keyevent KEYCODE_WAKEUP`: lights the screen; does nothing to a screen already on.
QStringList wake_screen_command();

// The one-second vibration for the phone's SDK level: `cmd vibrator vibrate -f 1000` up to
// Android 11 (SDK 30); Android 12 (SDK 31) moved vibration to `vibrator_manager`, where `cmd
// vibrator` answers "cmd: Can't find service: vibrator" (exit 20). -f plays it even while the
// phone is set to silent where the phone allows that.
QStringList vibrate_command(int sdk);

// The phone's line when it refused a wake-up or vibration (any line, or a non-zero exit); empty
// when it took it. Both commands print nothing on success and follow the phone's own vibration
// setting, so nothing more than "not refused" can be known.
QString identify_refusal(const ProcessResult& r);
