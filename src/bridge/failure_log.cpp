/*
 * Logs a failure unless its dynamic type is PhoneGone; the pointer cast gives null for other
 * exceptions instead of throwing.
 */
#include "bridge/failure_log.h"
#include "core/activity_log.h"
#include "bridge/phone.h"
#include "bridge/process_runner.h"

bool is_phone_gone(const std::exception& e)
{
    return dynamic_cast<const PhoneGone*>(&e) != nullptr;
}

void log_failure(ActivityLog& log, const QString& prefix, const std::exception& e, LogLevel level)
{
    if (!is_phone_gone(e))
        log.add(prefix + error_text(e), level);
}
