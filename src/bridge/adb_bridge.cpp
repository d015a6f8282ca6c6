// Finding and running the Android Debug Bridge.
#include "core/services.h"
#include "bridge/bridge.h"
#include "bridge/adb_server_notice.h"
#include "bridge/adb_version.h"
#include "bridge/tool_run.h"
#include "bridge/phone_answers.h"

#include <QDir>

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
    return find_tool(s.paths.tools_dir, adb_file_name());
}

// The bridge counts as ready as soon as its file is found. A server start that throws or times out
// leaves adb_ready true, so later commands are still tried.
void Bridge::check_adb()
{
    const QString path = get_adb_path();
    if (path.isEmpty()) {
        s.adb_ready = false;
        return;
    }
    s.adb_ready = true;
    try {
        notice_server_mismatch(run_process(path, {QStringLiteral("start-server")}, s.timings.start_server_timeout_ms));
    } catch (const std::exception&) {
        // The server may still come up on the next command; nothing to report here.
    }
}

// Does its work only while adb_ready is false, so it can be called again cheaply. The version is
// read before the log line below, which takes it from adb_version().
bool Bridge::take_up_adb()
{
    if (s.adb_ready)
        return true;
    const QString path = get_adb_path();
    if (path.isEmpty())
        return false;
    check_adb();
    read_adb_version(path);
    // The exchange lets one caller through, so the line is logged once even when several threads
    // arrive together.
    if (!adb_found_logged_.exchange(true)) {
        const QString version = adb_version(path);
        s.log.add(version.isEmpty() ? QStringLiteral("ADB found: %1").arg(QDir::toNativeSeparators(path))
                                : QStringLiteral("ADB found: %1 (version %2)").arg(QDir::toNativeSeparators(path), version),
              LogLevel::Success);
    }
    return s.adb_ready;
}

void Bridge::read_adb_version(const QString& adb_path)
{
    {
        std::lock_guard lock(version_mutex_);
        // A path already recorded is not asked again, even when its version could not be read; its
        // text then stays empty.
        if (adb_path.isEmpty() || adb_path == version_path_)
            return;
        // The path is claimed before the process runs, so a second caller with the same path
        // returns at once, and the lock is not held while adb is running.
        version_path_ = adb_path;
        version_text_.clear();
    }
    QString text;
    try {
        const ProcessResult r = run_process(adb_path, {QStringLiteral("version")}, s.timings.devices_timeout_ms);
        if (r.exit_code == 0)
            text = adb_version_text(r.stdout_text);
    } catch (const std::exception&) {
        // The header then says "version unknown"; the adb in use is still named.
    }
    std::lock_guard lock(version_mutex_);
    // Another path may have been claimed while adb ran; the text is kept only if it still belongs
    // to the recorded path.
    if (version_path_ == adb_path)
        version_text_ = text;
}

QString Bridge::adb_version(const QString& adb_path) const
{
    std::lock_guard lock(version_mutex_);
    // A path other than the recorded one gives an empty text, never the version of a different
    // adb.
    return adb_path == version_path_ ? version_text_ : QString();
}

ProcessResult Bridge::run_adb_host(const QStringList& args, int timeout_s)
{
    const QString path = get_adb_path();
    if (path.isEmpty())
        throw ToolNotFound("ADB not found");
    s.log.add(QStringLiteral("$ adb ") + args.join(QLatin1Char(' ')), LogLevel::Command);
    // The caller's number is scaled by the configured unit: with a unit of 1000, a timeout_s of 30
    // becomes 30000 ms.
    const int timeout_ms = timeout_s * s.timings.adb_timeout_unit_ms;
    return run_tool_logged(*this, [&] { return run_process(path, args, timeout_ms); });
}

// Every phone command names its phone, even when it is the only one listed: a phone swapped
// for another within one poll period would otherwise receive the rest of the operation.
ProcessResult Bridge::run_adb(const Phone& phone, const QStringList& args, int timeout_s)
{
    if (!phone.valid())
        throw CommandFailed("No device connected");
    if (phone.stopped())
        throw PhoneGone(phone.serial());
    if (!is_listed_ready(phone))
        stop_operation(phone);
    // The selector comes before the command's own arguments because adb reads its global options
    // ahead of the subcommand.
    const ProcessResult r = run_adb_host(phone.selector() + args, timeout_s);
    // The phone can vanish while the command runs, so the answer is checked too. stop_operation()
    // always throws, and the result is then not returned.
    if (answer_says_phone_gone(adb_own_words(args, r), phone))
        stop_operation(phone);
    return r;
}

// Absent covers a non-zero exit and every standard exception, PhoneGone included. A caller that
// must tell a lost phone from a refused command has to use run_adb().
std::optional<QString> Bridge::read_answer(const Phone& phone, const QStringList& args)
{
    try {
        const ProcessResult r = run_adb(phone, args);
        if (r.exit_code == 0)
            return r.combined();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void Bridge::set_ready_serials(const QStringList& serials, const QStringList& transport_ids)
{
    // Both sets change under one lock, so a reader never pairs new serials with old transport ids.
    // After the first call an empty list means that no phone is ready, not that nothing is known.
    std::lock_guard lock(ready_mutex_);
    ready_serials_ = QSet<QString>(serials.begin(), serials.end());
    ready_transports_ = QSet<QString>(transport_ids.begin(), transport_ids.end());
}

bool Bridge::is_listed_ready(const Phone& phone) const
{
    std::lock_guard lock(ready_mutex_);
    // Before the first listing nothing is known yet; the phone answers for itself.
    if (!ready_serials_)
        return true;
    // A phone with a transport id is judged by that id alone; a matching serial does not make up
    // for an id that has left the list.
    if (!phone.transport_id().isEmpty())
        return ready_transports_.contains(phone.transport_id());
    return ready_serials_->contains(phone.serial());
}

void Bridge::stop_operation(const Phone& phone)
{
    // The warning depends on what mark_stopped() returns, but the exception is thrown either way,
    // so callers need no return after this call.
    if (phone.mark_stopped())
        s.log.add(QStringLiteral("Stopped: phone %1 was disconnected").arg(phone.serial()), LogLevel::Warning);
    throw PhoneGone(phone.serial());
}

void Bridge::notice_server_mismatch(const ProcessResult& result)
{
    const std::optional<ServerMismatch> mismatch = find_server_mismatch(result.stderr_text + result.stdout_text);
    if (mismatch && !server_mismatch_logged_.exchange(true))
        s.log.add(server_mismatch_warning(*mismatch, get_adb_path()), LogLevel::Warning);
}
