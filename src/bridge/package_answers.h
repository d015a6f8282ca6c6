#pragma once
#include <QString>

// How the package manager's answers are judged (tests on the lower-cased combined output).
bool enable_accepted(int exit_code, const QString& output);
bool disable_accepted(int exit_code, const QString& output);
// "pm install-existing" brought the package back.
bool reinstall_counted(const QString& output);
