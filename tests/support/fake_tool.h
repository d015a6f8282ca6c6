#pragma once
#include <QString>
#include <QtGlobal>

// Writes an executable POSIX sh script `name` into `dir` with `body` after the shebang.
QString write_script(const QString& dir, const QString& name, const QString& body);
// Puts `dir` first on PATH (or makes PATH exactly `dir` when `only` is set).
void set_path(const QString& dir, bool only = false);
// Restores PATH to what it was when the test process started.
void restore_path();

// Whether process `pid` still runs. A zombie counts as ended: its parent was killed, and the
// machine's first process need not reap it at once (or at all, in some containers).
bool process_running(qint64 pid);
// The pid written (as decimal text, the first word) into `file`; 0 when there is none.
qint64 pid_in_file(const QString& file, int word = 0);
