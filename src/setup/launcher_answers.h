#pragma once
#include "bridge/process_runner.h"

// How the phone's answers to the Setup page's single launcher actions are judged.

// `am force-stop` took: exit 0 and no refusal line on either stream (it prints nothing,
// tests/fixtures/android/am-force-stop.ok.txt; an exit-0 "Exception occurred ..." is a refusal).
bool app_closed(const ProcessResult& r);
// `am broadcast -a android.intent.action.MASTER_CLEAR` was delivered: its line "Broadcast
// completed..." with exit 0 and no refusal line. The action is a protected broadcast: a phone answers the shell (uid 2000) with
// "Security exception: Permission Denial: not allowed to send broadcast ..." after the
// "Broadcasting:" line, and nothing is reset.
bool master_clear_sent(const ProcessResult& r);
// The refusal text for a log line: the "Security exception" line, else the answer's first line.
QString master_clear_refusal(const ProcessResult& r);
