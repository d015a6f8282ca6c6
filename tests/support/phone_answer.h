#pragma once
#include "bridge/process_runner.h"
#include <QString>

// What a real phone answered to one command, rebuilt from its recorded outputs: "NAME.txt" is the
// standard output, "NAME.stderr.txt" the standard error (either may be absent), `exit_code` the
// status the fixture index gives. `name` is relative to the fixtures folder ("android/appops-set.ok").
ProcessResult phone_answer(const QString& name, int exit_code);
