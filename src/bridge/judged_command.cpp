#include "bridge/judged_command.h"
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/package_answers.h"

JudgedCommand single_action(QStringList args, AnswerJudge accepted, QString done_line, QString failed_prefix)
{
    JudgedCommand c{std::move(args), std::move(accepted), std::move(done_line), std::move(failed_prefix)};
    c.failed_level = LogLevel::Warning;
    c.not_run_prefix = QStringLiteral("Failed: ");
    return c;
}

JudgedAnswer run_judged(BrenvoManager& m, const Phone& phone, const JudgedCommand& command)
{
    JudgedAnswer out;
    try {
        out.answer = m.bridge->run_adb(phone, command.args, command.timeout_s);
    } catch (const std::exception& e) {
        out.reason = is_phone_gone(e) ? QString() : error_text(e);
        log_failure(m, command.not_run_prefix.isEmpty() ? command.failed_prefix : command.not_run_prefix, e,
                    command.not_run_prefix.isEmpty() ? command.failed_level : LogLevel::Error);
        return out;
    }
    if (command.accepted(out.answer)) {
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
    out.outcome = JudgedOutcome::Refused;
    out.reason = command.reason ? command.reason(out.answer) : refusal_reason(out.answer);
    m.log(command.failed_prefix + out.reason, command.failed_level);
    return out;
}
