// Finding and running the Android Debug Bridge.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "bridge/adb_server_notice.h"
#include "bridge/tool_run.h"

namespace {
QString adb_file_name()
{
#ifdef Q_OS_WIN
    return QStringLiteral("adb.exe");
#else
    return QStringLiteral("adb");
#endif
}
} // namespace

QString Bridge::get_adb_path() const
{
    return find_tool(m.tools_dir, adb_file_name());
}

void Bridge::check_adb()
{
    const QString path = get_adb_path();
    if (path.isEmpty()) {
        m.adb_ready = false;
        return;
    }
    m.adb_ready = true;
    try {
        notice_server_mismatch(run_process(path, {QStringLiteral("start-server")}, m.timings.start_server_timeout_ms));
    } catch (const std::exception&) {
        // The server may still come up on the next command; nothing to report here.
    }
}

ProcessResult Bridge::run_adb(const QStringList& args, int timeout_s)
{
    const QString path = get_adb_path();
    if (path.isEmpty())
        throw ToolNotFound("ADB not found");
    QStringList full = args;
    const QString serial = m.current_device.get();
    if (several_devices_listed_ && !serial.isEmpty())
        full = QStringList{QStringLiteral("-s"), serial} + args;
    m.log(QStringLiteral("$ adb ") + full.join(QLatin1Char(' ')), LogLevel::Command);
    const int timeout_ms = timeout_s * m.timings.adb_timeout_unit_ms;
    return run_tool_logged(m, [&] { return run_process(path, full, timeout_ms); });
}

void Bridge::notice_server_mismatch(const ProcessResult& result)
{
    const std::optional<ServerMismatch> mismatch = find_server_mismatch(result.stderr_text + result.stdout_text);
    if (mismatch && !server_mismatch_logged_.exchange(true))
        m.log(server_mismatch_warning(*mismatch, get_adb_path()), LogLevel::Warning);
}
