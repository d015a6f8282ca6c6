/*
 * Runs esptool to erase, reset, query or flash a board and reduces each run to one BoardAnswer. An
 * operation builds its arguments, run_esptool() runs the tool and cleans its output, a judge
 * function decides whether the work was done, and run_judged_tool() turns exceptions into answers.
 * The judges take a finished ProcessResult, so they need no board.
 */
#include "operations/board.h"
#include "bridge/tool_run.h"
#include "core/services.h"

namespace {
constexpr int FLASH_TIMEOUT_S = 600;

// A run that did not do its work: stopped by a signal, or refused for the cause it printed.
BoardAnswer failed(const ProcessResult& r)
{
    // Checked first, because a run cut off by a signal may have printed no cause to judge.
    if (const QString ended = abnormal_end_line(r); !ended.isEmpty())
        return {BoardOutcome::Stopped, ended, PortTrouble::Unknown, r};
    const ToolFailure f = judge_failure(r.combined());
    return {BoardOutcome::Refused, f.cause, f.trouble, r};
}

// The caller decides what counts as done; only a run that is not done is searched for a cause.
BoardAnswer judged(const ProcessResult& r, bool done)
{
    return done ? BoardAnswer{BoardOutcome::Done, QString(), PortTrouble::Unknown, r} : failed(r);
}

BoardAnswer run_judged_tool(const std::function<BoardAnswer()>& run)
{
    try {
        return run();
    } catch (const CommandTimeout& e) {
        // Caught ahead of the general handler, so that a time-out keeps its own outcome and is
        // reported as a port that gives no answer. There is no finished run to hand on, so the
        // result stays empty.
        return {BoardOutcome::TimedOut, error_text(e), PortTrouble::NoAnswer, {}};
    } catch (const std::exception& e) {
        return {BoardOutcome::NotRun, error_text(e), PortTrouble::Unknown, {}};
    }
}
} // namespace

QString esptool_path(const Services& services)
{
    return find_tool(services.paths.esptool_dir, esptool_file_name());
}

ProcessResult run_esptool(Bridge& bridge, Services& services, const QStringList& args, int timeout_s,
                          const std::function<void(const QByteArray&)>& on_output)
{
    const QString path = esptool_path(services);
    // Thrown, as there is no ProcessResult to return when nothing ran.
    if (path.isEmpty())
        throw ToolNotFound("ESPTool not found");
    services.log.add(QStringLiteral("$ esptool ") + args.join(QLatin1Char(' ')), LogLevel::Command);
    // The limit is given in units whose length the timings set: with a unit of 1000 ms, the flash
    // limit of 600 becomes 600000 ms.
    const int timeout_ms = timeout_s * services.timings.esptool_timeout_unit_ms;
    ProcessResult r = run_tool_logged(bridge, [&] {
        // A one-file bundle runs as two processes: a time-out ends both, or the second one
        // keeps the port (child_tree.h).
        return on_output ? run_process_streaming(path, args, timeout_ms, on_output, TreeKill::Whole)
                         : run_process(path, args, timeout_ms, TreeKill::Whole);
    });
    // Colour codes would hide the texts the operations look for; see esptool_output.h.
    r.stdout_text = strip_escape_sequences(r.stdout_text);
    r.stderr_text = strip_escape_sequences(r.stderr_text);
    return r;
}

BoardAnswer judge_erase(const ProcessResult& r)
{
    return judged(r, erase_succeeded(r.exit_code, r.combined()));
}

BoardAnswer judge_reset(const ProcessResult& r)
{
    // The exit status alone decides here; the other judges also look at the printed text.
    return judged(r, r.exit_code == 0);
}

BoardAnswer judge_flash(const ProcessResult& r)
{
    return judged(r, flash_succeeded(r.exit_code, r.combined()));
}

BoardAnswer judge_info(const ProcessResult& r)
{
    // An exit status of 0 without one readable info line is not a success, since there would be
    // nothing to show.
    return judged(r, r.exit_code == 0 && !info_lines(r.combined()).isEmpty());
}

BoardAnswer erase_board(Bridge& bridge, Services& services, const QString& port, const QString& baud)
{
    return run_judged_tool([&] { return judge_erase(run_esptool(bridge, services, erase_args(port, baud))); });
}

BoardAnswer reset_board(Bridge& bridge, Services& services, const QString& port, const QString& baud)
{
    return run_judged_tool([&] { return judge_reset(run_esptool(bridge, services, reset_args(port, baud))); });
}

BoardAnswer read_board_info(Bridge& bridge, Services& services, const QString& port, const QString& baud)
{
    return run_judged_tool([&] { return judge_info(run_esptool(bridge, services, info_args(port, baud))); });
}

BoardAnswer flash_board(Bridge& bridge, Services& services, const FlashRequest& request,
                        const std::function<void(double)>& on_percent)
{
    // A flash takes a minute or more: its percentages are handed on as the tool prints them.
    FlashProgressReader progress;
    // Both captures are references to locals and parameters of this function, which holds because
    // run_esptool() returns only after the run has ended. A piece that yields no percentage is
    // still fed to the reader, but reports nothing.
    const auto on_output = [&](const QByteArray& piece) {
        if (const std::optional<double> percent = progress.feed(piece); percent && on_percent)
            on_percent(*percent);
    };
    return run_judged_tool([&] { return judge_flash(run_esptool(bridge, services, flash_args(request), FLASH_TIMEOUT_S, on_output)); });
}
