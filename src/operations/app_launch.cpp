/*
 * Judges from monkey's printed answer whether the launcher app opened, and turns a command that
 * throws into a plain false, so callers need no try block.
 */
#include "operations/app_launch.h"
#include "bridge/answer_lines.h"
#include "bridge/bridge.h"
#include "bridge/launcher_app.h"

bool launch_succeeded(const ProcessResult& r)
{
    return accepted_with_line_starting(r, QStringLiteral("Events injected: "))
        && !r.combined().contains(QLatin1String("error"), Qt::CaseInsensitive);
}

bool open_launcher_app(Bridge& bridge, const Phone& phone)
{
    try {
        return launch_succeeded(bridge.run_adb(phone, launcher_cmd::open_app()));
    } catch (const std::exception&) {
        return false;
    }
}
