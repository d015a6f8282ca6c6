#include "bridge/tool_run.h"
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"

ProcessResult run_tool_logged(BrenvoManager& m, const std::function<ProcessResult()>& run)
{
    try {
        ProcessResult r = run();
        // Only adb prints it; the flashing tool's output never holds the text.
        m.bridge->notice_server_mismatch(r);
        return r;
    } catch (const CommandTimeout&) {
        m.log(QStringLiteral("Command timed out"), LogLevel::Error);
        throw;
    } catch (const CommandFailed& e) {
        m.log(QStringLiteral("Error: %1").arg(error_text(e)), LogLevel::Error);
        throw;
    }
}
