#pragma once
#include "bridge/child_tree.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>

// A finished child process. Both texts have their line ends normalised to "\n".
struct ProcessResult {
    int exit_code = 0; // -1 when the child did not exit by itself (crashed, or ended by a signal)
    QString stdout_text;
    QString stderr_text;
    // The child ended abnormally: on Linux and macOS by a signal (`signal`, not one the runner
    // sent: a time-out raises CommandTimeout instead), on Windows by an exception or a kill.
    bool crashed = false;
    int signal = 0;
    // Standard output followed directly by standard error.
    QString combined() const { return stdout_text + stderr_text; }
};

// The tool could not be found ("ADB not found", "ESPTool not found").
class ToolNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The child outlived its time-out; it has been killed and reaped.
class CommandTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The child could not be started or its output could not be read.
class CommandFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text of a failure raised by a runner, for the activity log and the status lines.
QString error_text(const std::exception& e);

// "\r\n" and a lone "\r" each become "\n".
QString normalize_line_ends(QString text);

// Runs `program` with `args` (no shell), captures both streams, waits at most `timeout_ms`.
// Throws CommandTimeout or CommandFailed. On Windows no console window flashes up. A time-out
// asks the child to end, then kills it and the processes it started (see child_tree.h); by
// default a server the command started for later commands is spared.
ProcessResult run_process(const QString& program, const QStringList& args, int timeout_ms,
                          TreeKill tree_kill = TreeKill::SpareServers);

// As run_process, but hands every piece of standard output to `on_output` as it arrives (on the
// calling thread), for tools that report progress while they run. The time-out still kills the child.
ProcessResult run_process_streaming(const QString& program, const QStringList& args, int timeout_ms,
                                    const std::function<void(const QByteArray&)>& on_output,
                                    TreeKill tree_kill = TreeKill::SpareServers);

// Looks for `file_name` in `first_dir`, then in every entry of PATH; empty when absent.
// Nothing is cached: a tool unpacked later is found by the next call.
QString find_tool(const QString& first_dir, const QString& file_name);
