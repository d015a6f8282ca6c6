#pragma once
#include <QString>

// Writes an executable POSIX sh script `name` into `dir` with `body` after the shebang.
QString write_script(const QString& dir, const QString& name, const QString& body);
// Puts `dir` first on PATH (or makes PATH exactly `dir` when `only` is set).
void set_path(const QString& dir, bool only = false);
// Restores PATH to what it was when the test process started.
void restore_path();
