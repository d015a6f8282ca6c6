/*
 * Sends one command to the phone, turns the answer into an outcome and writes the matching log
 * line. When the bridge throws, the outcome stays NotRun. Otherwise the acceptance judge is asked
 * first, then the optional "not needed" judge, and an answer that neither takes is a refusal. An
 * accepted command that has a read-back becomes Done only after a second command shows the new
 * state.
 */
#include "bridge/judged_command.h"
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/package_answers.h"
#include "bridge/read_back.h"

JudgedCommand single_action(QStringList args, AnswerJudge accepted, QString done_line, QString failed_prefix)
{
    JudgedCommand c{std::move(args), std::move(accepted), std::move(done_line), std::move(failed_prefix)};
    c.failed_level = LogLevel::Warning;
    c.not_run_prefix = QStringLiteral("Failed: ");
    return c;
}

namespace {
// Runs one command of `command` into `answer`; false (with the runner's error logged) when it
// could not run.
bool run_one(BrenvoManager& m, const Phone& phone, const JudgedCommand& command, const QStringList& args,
             ProcessResult& answer, JudgedAnswer& out)
{
    try {
        answer = m.bridge->run_adb(phone, args, command.timeout_s);
        return true;
    } catch (const std::exception& e) {
        // `out.outcome` is left alone: its default is already NotRun.
        out.reason = is_phone_gone(e) ? QString() : error_text(e);
        // With a `not_run_prefix` the level is Error whatever `failed_level` says, so a single
        // action warns about a refusal but logs an error when it could not run.
        log_failure(m, command.not_run_prefix.isEmpty() ? command.failed_prefix : command.not_run_prefix, e,
                    command.not_run_prefix.isEmpty() ? command.failed_level : LogLevel::Error);
        return false;
    }
}

JudgedAnswer& refused(BrenvoManager& m, const JudgedCommand& command, JudgedAnswer& out, const QString& reason)
{
    out.outcome = JudgedOutcome::Refused;
    out.reason = reason;
    m.log(command.failed_prefix + out.reason, command.failed_level);
    return out;
}
} // namespace

JudgedAnswer run_judged(BrenvoManager& m, const Phone& phone, const JudgedCommand& command)
{
    JudgedAnswer out;
    if (!run_one(m, phone, command, command.args, out.answer, out))
        return out;
    if (command.accepted(out.answer)) {
        // A setting that printed nothing is proven by reading it back.
        if (const std::optional<ReadBack> back = read_back_for(command.args)) {
            ProcessResult seen;
            // The second answer goes into `seen`, so `out.answer` keeps what the command itself
            // printed. If the read-back cannot run, the outcome is NotRun even though the command
            // was accepted.
            if (!run_one(m, phone, command, back->args, seen, out))
                return out;
            if (!back->shows(seen))
                return refused(m, command, out, read_back_reason(seen));
        }
        out.outcome = JudgedOutcome::Done;
        if (!command.done_line.isEmpty())
            m.log(command.done_line, command.done_level);
        return out;
    }
    if (command.not_needed && command.not_needed(out.answer)) {
        out.outcome = JudgedOutcome::NotNeeded;
        m.log(command.not_needed_line);
        return out;
    }
    return refused(m, command, out, command.reason ? command.reason(out.answer) : refusal_reason(out.answer));
}
