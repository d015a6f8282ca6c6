#include "bridge/tool_run.h"
#include "app/brenvo_manager.h"

ProcessResult run_tool_logged(BrenvoManager& m, const std::function<ProcessResult()>& run)
{
    try {
        return run();
    } catch (const CommandTimeout&) {
        m.log(QStringLiteral("Command timed out"), LogLevel::Error);
        throw;
    } catch (const CommandFailed& e) {
        m.log(QStringLiteral("Error: %1").arg(error_text(e)), LogLevel::Error);
        throw;
    }
}
