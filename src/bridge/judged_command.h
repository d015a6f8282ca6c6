#pragma once
#include "app/log_level.h"
#include "bridge/process_runner.h"

#include <QString>
#include <QStringList>
#include <functional>

class Bridge;
class Phone;

// Whether the phone's answer shows that the command did its work (a plain function of the
// answer, tested on recorded answers).
using AnswerJudge = std::function<bool(const ProcessResult&)>;
// The few words that say why a refused command did not do its work.
using RefusalReason = std::function<QString(const ProcessResult&)>;

// One phone command, how its answer is judged, and what the log says either way.
struct JudgedCommand {
    JudgedCommand(QStringList args, AnswerJudge accepted, QString done_line,
                  QString failed_prefix = QStringLiteral("Failed: "), int timeout_s = 60)
        : args(std::move(args)), accepted(std::move(accepted)), done_line(std::move(done_line)),
          failed_prefix(std::move(failed_prefix)), timeout_s(timeout_s)
    {
    }

    QStringList args;
    AnswerJudge accepted;
    // Logged when the answer is accepted; nothing is logged when it is empty.
    QString done_line;
    // "{failed_prefix}{reason}" when the phone refused, or the command could not run.
    QString failed_prefix;
    // "{not_run_prefix}{error}" (error) when the command could not run; `failed_prefix` when empty.
    QString not_run_prefix;
    LogLevel done_level = LogLevel::Success;
    LogLevel failed_level = LogLevel::Error;
    int timeout_s;
    // The reason of a refusal; `refusal_reason` (package_answers.h) when empty.
    RefusalReason reason;
    // An answer saying the work does not exist on this phone, so there is nothing to do: logged
    // as `not_needed_line` (info) instead of a failure. None when empty.
    AnswerJudge not_needed;
    QString not_needed_line;
};

enum class JudgedOutcome { Done, NotNeeded, Refused, NotRun };

struct JudgedAnswer {
    JudgedOutcome outcome = JudgedOutcome::NotRun;
    ProcessResult answer; // what the phone said; empty when the command did not run
    QString reason;       // the logged reason; empty when done
    bool done() const { return outcome == JudgedOutcome::Done; }
    // Nothing is left to do: done, or not needed on this phone.
    bool settled() const { return outcome == JudgedOutcome::Done || outcome == JudgedOutcome::NotNeeded; }
};

// A single action the technician asked for: `done_line` when the phone took it, else
// "{failed_prefix}{why}" as a warning; a command that cannot run logs "Failed: {error}".
JudgedCommand single_action(QStringList args, AnswerJudge accepted, QString done_line,
                            QString failed_prefix = QStringLiteral("Result: "));

// Runs `command` on `phone` (worker task), judges the answer and logs its line: `done_line`, or
// "{failed_prefix}{reason}". A command that cannot run logs "{not_run_prefix}{error}", except for a
// phone that left, whose one line the runner wrote. Never throws.
JudgedAnswer run_judged(Bridge& bridge, const Phone& phone, const JudgedCommand& command);
