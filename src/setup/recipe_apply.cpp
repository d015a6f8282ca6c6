/*
 * Brings one phone in line with a recipe, stage by stage, and records how each entry and stage
 * ended. apply_recipe wraps the caller's phone call with a stop check and passes each stage's
 * entries to run_stage, which reads the phone, sends commands for what differs, and then reads
 * again to see what took hold. The entry results are folded into one line of text per stage. The
 * first stage that fails, stops or loses the phone sets the outcome, and the stages after it are
 * listed as not run. The reboot comes through the same loop but depends on whether an earlier
 * stage changed anything.
 */
#include "setup/recipe_apply.h"
#include "bridge/package_answers.h"
#include "bridge/phone.h"

#include <QElapsedTimer>
#include <QHash>

namespace {
// The answers of one check, each distinct read asked once: the apps stage reads the three
// package listings once for all its entries.
class Reads {
public:
    explicit Reads(const PhoneCall& call) : call_(call) {}
    QList<ProcessResult> of(const RecipeEntry& e)
    {
        QList<ProcessResult> out;
        for (const QStringList& args : e.reads) {
            // Joined with a null character, which an argument cannot contain, so {"a b"} and {"a",
            // "b"} get different keys.
            const QString key = args.join(QChar(0));
            if (!cache_.contains(key))
                cache_.insert(key, call_(args));
            out << cache_.value(key);
        }
        return out;
    }
    void forget() { cache_.clear(); }

private:
    // Held by reference: the call must outlive this object, as it does in run_stage.
    const PhoneCall& call_;
    QHash<QString, ProcessResult> cache_;
};

// An entry whose command has gone out and which waits for its second check. The pointer leads into
// apply_recipe's entry list, which has to stay unchanged meanwhile.
struct Pending {
    const RecipeEntry* entry;
    ProcessResult answer;
    bool sent = false;
};

EntryEnd end_of_first_reading(Reading r)
{
    switch (r) {
    case Reading::Matches: return EntryEnd::Matched;
    case Reading::NotOnPhone: return EntryEnd::NotOnPhone;
    case Reading::NotNeeded: return EntryEnd::NotNeeded;
    case Reading::ByHand: return EntryEnd::ByHand;
    // run_stage handles these two before it calls this function, so Failed is only the answer for
    // a reading with no better end.
    case Reading::Differs:
    case Reading::Unreadable: break;
    }
    return EntryEnd::Failed;
}

QString failure_line(const Pending& p, const QList<ProcessResult>& again)
{
    // The phone's own refusal of the command says more than a repeated reading, so it comes first.
    // Otherwise the last of the entry's reads is quoted.
    if (p.sent && (p.answer.exit_code != 0 || !refusal_line(p.answer).isEmpty()))
        return refusal_reason(p.answer);
    if (!again.isEmpty())
        return QStringLiteral("the phone still reads \"%1\"").arg(answer_first_line(again.last().combined()).trimmed());
    return QStringLiteral("the phone did not say");
}

// check -> act where needed -> check again, for the entries of one stage.
QList<EntryReport> run_stage(const QList<const RecipeEntry*>& entries, const RecipeTarget& target,
                             const PhoneCall& call, const RecipeProgress& progress)
{
    QList<EntryReport> ends;
    // Results are collected in the order entries finish: those settled by the first check come
    // before those that needed a command, whatever their order in the recipe.
    auto finish = [&](const RecipeEntry& e, EntryEnd end, const QString& reason = QString()) {
        EntryReport r{e.stage, e.name, end, reason, e.quiet_when_absent && end == EntryEnd::NotOnPhone};
        ends << r;
        if (progress.entry_ended)
            progress.entry_ended(r);
    };
    Reads reads(call);
    QList<Pending> pending;
    for (const RecipeEntry* e : entries) {
        const QList<ProcessResult> answers = reads.of(*e);
        const Reading first = e->judge(answers);
        if (first != Reading::Differs && first != Reading::Unreadable) {
            finish(*e, end_of_first_reading(first));
            continue;
        }
        // With no command to send, a difference is left to a person, while an unreadable answer is
        // a failure, since nobody can tell whether anything is left to do.
        if (!e->command) {
            finish(*e, first == Reading::Unreadable ? EntryEnd::Failed : EntryEnd::ByHand,
                   first == Reading::Unreadable ? QStringLiteral("the phone did not say") : QString());
            continue;
        }
        // The predicate gets 0 when the phone's version is not known.
        if (e->unsupported && e->unsupported(target.sdk)) {
            finish(*e, EntryEnd::NotSupported);
            continue;
        }
        pending << Pending{e, {}, false};
        // The command is built from the answers just read. If the call throws, the exception
        // leaves run_stage and the collected ends are lost to the caller, though entry_ended has
        // already reported them.
        pending.last().answer = call(e->command(answers));
        pending.last().sent = true;
    }
    // Without this the second check would be served the answers from before the commands, and
    // entries that did change would be judged as still differing.
    reads.forget();
    for (const Pending& p : pending) {
        if (p.entry->unsupported_answer && p.entry->unsupported_answer(p.answer)) {
            finish(*p.entry, EntryEnd::NotSupported);
            continue;
        }
        // Runs after all commands of the stage, so entries that share a listing also share one
        // fresh read of it.
        const QList<ProcessResult> again = reads.of(*p.entry);
        const Reading second = p.entry->judge(again);
        // The phone's state decides, not the exit code: a command that reported an error still
        // counts as Changed if the phone now matches.
        if (second == Reading::Matches)
            finish(*p.entry, EntryEnd::Changed);
        else if (second == Reading::NotOnPhone || second == Reading::NotNeeded)
            finish(*p.entry, end_of_first_reading(second));
        else
            finish(*p.entry, EntryEnd::Failed, failure_line(p, again));
    }
    return ends;
}

StageReport not_run(const QString& stage)
{
    return StageReport{stage, QStringLiteral("Not run"), 0, false, false};
}
} // namespace

// The first failure is returned alone, without notes. Otherwise a Changed, b and c NotOnPhone and
// d Matched give "Done; {end}: b, c": matched and changed entries are not named.
QString stage_result_text(const QList<EntryReport>& ends, const QString& release)
{
    if (ends.isEmpty())
        return QStringLiteral("Nothing to do");
    bool changed = false;
    QMap<int, QStringList> notes; // by EntryEnd, in its order
    for (const EntryReport& e : ends) {
        if (e.end == EntryEnd::Failed)
            return QStringLiteral("Failed: %1: %2").arg(e.entry, e.reason);
        changed = changed || e.end == EntryEnd::Changed;
        if (e.end != EntryEnd::Matched && e.end != EntryEnd::Changed)
            notes[int(e.end)] << e.entry;
    }
    QString text = changed ? QStringLiteral("Done") : QStringLiteral("Already matched");
    for (auto it = notes.cbegin(); it != notes.cend(); ++it)
        text += QStringLiteral("; %1: %2").arg(entry_end_text(EntryEnd(it.key()), release), it.value().join(QStringLiteral(", ")));
    return text;
}

RecipeOutcome apply_recipe(const Recipe& recipe, const RecipeTarget& target, const PhoneCall& phone_call,
                           const RecipeProgress& progress)
{
    // run_stage works with pointers into this list, so it is built once and left alone until the
    // last stage is over.
    const QList<RecipeEntry> entries = recipe_entries(recipe);
    // Not derived from std::exception, so the general handler below cannot take a stop for a
    // failure.
    struct Stopped {};
    const PhoneCall call = [&progress, &phone_call](const QStringList& args) {
        if (progress.stop_requested && progress.stop_requested())
            throw Stopped{};
        return phone_call(args);
    };
    RecipeOutcome outcome;
    bool any_changed = false;
    for (const QString& stage : recipe_stages()) {
        // An earlier stage has ended the run. The rest are still listed, so the outcome holds
        // every stage, but their callbacks are not called.
        if (outcome.end != RecipeEnd::Done) {
            outcome.stages << not_run(stage);
            continue;
        }
        if (progress.stage_started)
            progress.stage_started(stage);
        QElapsedTimer clock;
        clock.start();
        StageReport report{stage, QString(), 0, false, false};
        try {
            if (stage == QLatin1String(STAGE_REBOOT)) {
                // A phone left as it was needs no reboot: applying twice changes nothing.
                if (!recipe.reboot)
                    report.result = QStringLiteral("Not asked");
                else if (!any_changed)
                    report.result = QStringLiteral("Not needed");
                else {
                    call({QStringLiteral("reboot")});
                    report.result = QStringLiteral("Rebooted");
                    report.changed = true;
                }
            } else {
                QList<const RecipeEntry*> mine;
                for (const RecipeEntry& e : entries)
                    if (e.stage == stage)
                        mine << &e;
                const QList<EntryReport> ends = run_stage(mine, target, call, progress);
                // Quiet entries are left out of the text only; a stage that has nothing else reads
                // "Nothing to do". The flags below are taken from all entries.
                QList<EntryReport> shown;
                for (const EntryReport& e : ends)
                    if (!e.quiet)
                        shown << e;
                report.result = stage_result_text(shown, target.release);
                for (const EntryReport& e : ends) {
                    // A failed entry does not cut its stage short: the remaining entries have been
                    // tried by now, and only the next stages are held back.
                    report.failed = report.failed || e.end == EntryEnd::Failed;
                    report.changed = report.changed || e.end == EntryEnd::Changed;
                }
            }
        } catch (const Stopped&) {
            report.result = QStringLiteral("Stopped");
            outcome.end = RecipeEnd::Stopped;
            outcome.text = QStringLiteral("Stopped at %1").arg(stage);
        } catch (const PhoneGone&) {
            // PhoneGone is named ahead of std::exception because the first handler that fits is
            // taken.
            report.failed = true;
            report.result = QStringLiteral("Disconnected");
            outcome.end = RecipeEnd::Disconnected;
            outcome.text = QStringLiteral("Disconnected at %1").arg(stage);
        } catch (const std::exception& e) {
            report.failed = true;
            report.result = QStringLiteral("Failed: %1: %2").arg(stage, error_text(e));
            outcome.end = RecipeEnd::Failed;
            outcome.text = report.result;
        }
        report.ms = clock.elapsed();
        any_changed = any_changed || report.changed;
        // Failed entries do not throw, so their stage ends the run here. A disconnect also sets
        // `failed`; the test on `outcome.end` keeps it from being overwritten as Failed.
        if (report.failed && outcome.end == RecipeEnd::Done) {
            outcome.end = RecipeEnd::Failed;
            outcome.text = report.result;
        }
        outcome.stages << report;
        if (progress.stage_ended)
            progress.stage_ended(report);
    }
    if (outcome.end == RecipeEnd::Done)
        outcome.text = QStringLiteral("Done");
    return outcome;
}
