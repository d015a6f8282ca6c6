#pragma once
#include "app/log_level.h"

#include <QString>
#include <exception>

class ActivityLog;

// Logs "{prefix}{error}" for a failure a runner raised. A phone that left is not logged again:
// the runner wrote the one line about it ("Stopped: phone ... was disconnected").
void log_failure(ActivityLog& log, const QString& prefix, const std::exception& e,
                 LogLevel level = LogLevel::Error);
// Whether the failure is the operation's phone having left.
bool is_phone_gone(const std::exception& e);
