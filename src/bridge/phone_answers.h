#pragma once
#include <QString>

// Whether adb's standard error says that the phone `serial` (named with -s) is not there:
// not found, or offline.
bool answer_says_phone_gone(const QString& stderr_text, const QString& serial);
