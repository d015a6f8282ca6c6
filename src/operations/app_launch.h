#pragma once
#include "bridge/process_runner.h"

class Bridge;
class Phone;

// Opening the app with monkey: its line "Events injected: 1" with exit 0; "error" in any case
// or a refusal line fails it, and so does a non-zero exit status (monkey that finds no
// launchable activity exits 252 without the word "error", tests/fixtures/android/monkey-launch.*).
bool launch_succeeded(const ProcessResult& r);

// Opens the launcher app on the phone, for its configuration after an install (worker tasks
// only; throws nothing). True when the phone says it opened.
bool open_launcher_app(Bridge& bridge, const Phone& phone);
