#pragma once
#include "bridge/process_runner.h"

#include <QString>
#include <QStringList>

// Reading a phone's answer line by line. adb repeats what it was given ("adb: failed to install
// {path}: Failure [...]", tests/fixtures/android/adb-install.test-only.handwritten.stderr.txt), so
// a word anywhere in the joined text proves nothing: success is a whole line of the phone's own,
// and a refusal line counts whatever the exit status (old bridges and some phones answer exit 0
// with "Exception occurred while executing ..." or "Error: ...").

// The answer's lines, trimmed, without the empty ones.
QStringList answer_lines(const QString& text);

// Whether one line is a refusal in the words of the phone's tools or of adb: "Exception occurred
// while executing", a Java exception line ("java.lang.SecurityException: ..."), "Error: ...",
// "Error type 3", adb's "error: ..." / "adb: failed ...", "Failure [...]", "Unknown command",
// "Unknown package:", "Security exception: ...". am's "Warning: Activity not started, ..." is
// not one: the screen was already there.
bool is_refusal_line(const QString& line);

// The first refusal line, standard error before standard output; empty when there is none.
QString first_refusal_line(const ProcessResult& r);

// Exit 0 and no refusal line on either stream: how a command that prints nothing on success
// (`am force-stop`, `appops set`, `settings put`, `adb reboot`) is taken.
bool quietly_accepted(const ProcessResult& r);

// Exit 0, no refusal line, and a line of the answer that is exactly `line` (`Success`).
bool accepted_with_line(const ProcessResult& r, const QString& line);
// The same with a line that begins with `prefix` ("Success: Device owner set to").
bool accepted_with_line_starting(const ProcessResult& r, const QString& prefix);

// Exit 0 and nothing at all on either stream: a stream cut short (adb 29 of the Linux
// distributions) or a phone that said nothing where a line was expected.
bool answer_empty(const ProcessResult& r);
