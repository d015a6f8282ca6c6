#include "bridge/tool_run.h"
#include "bridge/bridge.h"
#include "core/services.h"

ProcessResult run_tool_logged(Bridge& bridge, const std::function<ProcessResult()>& run)
{
    try {
        ProcessResult r = run();
        // Only adb prints it; the flashing tool's output never holds the text.
        bridge.notice_server_mismatch(r);
        return r;
    } catch (const CommandTimeout&) {
        bridge.services().log.add(QStringLiteral("Command timed out"), LogLevel::Error);
        throw;
    } catch (const CommandFailed& e) {
        bridge.services().log.add(QStringLiteral("Error: %1").arg(error_text(e)), LogLevel::Error);
        throw;
    }
}
