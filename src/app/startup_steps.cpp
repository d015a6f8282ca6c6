/*
 * Times named steps on one clock; name_ is non-null only while one runs.
 */
#include "app/startup_steps.h"

Q_LOGGING_CATEGORY(lc_startup, "brenvo.startup", QtInfoMsg)

void StartupSteps::next(const char* name)
{
    end();
    if (!lc_startup().isDebugEnabled())
        return;
    name_ = name;
    clock_.start();
}

void StartupSteps::end()
{
    if (!name_)
        return;
    // Nanoseconds to milliseconds: 12340000 prints as 12.34.
    qCDebug(lc_startup, "start-up step: %s %.2f ms", name_, clock_.nsecsElapsed() / 1e6);
    name_ = nullptr;
}
