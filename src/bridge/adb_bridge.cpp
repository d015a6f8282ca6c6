// Finding and running the Android Debug Bridge.
#include "app/brenvo_manager.h"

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

QString BrenvoManager::get_adb_path() const
{
    return find_tool(tools_dir, adb_file_name());
}

void BrenvoManager::check_adb()
{
    const QString path = get_adb_path();
    if (path.isEmpty()) {
        adb_ready = false;
        return;
    }
    adb_ready = true;
    try {
        run_process(path, {QStringLiteral("start-server")}, timings.start_server_timeout_ms);
    } catch (const std::exception&) {
        // The server may still come up on the next command; nothing to report here.
    }
}

ProcessResult BrenvoManager::run_adb(const QStringList& args, int timeout_s)
{
    const QString path = get_adb_path();
    if (path.isEmpty())
        throw ToolNotFound("ADB not found");
    log(QStringLiteral("$ adb ") + args.join(QLatin1Char(' ')), LogLevel::Command);
    try {
        return run_process(path, args, timeout_s * timings.adb_timeout_unit_ms);
    } catch (const CommandTimeout&) {
        log(QStringLiteral("Command timed out"), LogLevel::Error);
        throw;
    } catch (const CommandFailed& e) {
        log(QStringLiteral("Error: %1").arg(error_text(e)), LogLevel::Error);
        throw;
    }
}
