#pragma once
#include "bridge/process_runner.h"
#include "setup/recipe.h"
#include "setup/recipe_steps.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Applying a recipe to one phone, without widgets. Every entry is checked, changed only when the
// phone differs, and checked again; a phone that already matches gets no changing command.

// Sends one command to the operation's phone (the caller binds it: the program to its Bridge and
// Phone, tests to the simulator). Throws as the runner does: PhoneGone once the phone has left,
// CommandTimeout, CommandFailed, ToolNotFound.
using PhoneCall = std::function<ProcessResult(const QStringList& args)>;

struct RecipeTarget {
    int sdk = 0;     // 0: not known
    QString release; // "14"
};

// How one entry ended; reported as soon as it has.
struct EntryReport {
    QString stage;
    QString entry;
    EntryEnd end = EntryEnd::Matched;
    QString reason; // the phone's line, for a failure
    // Not on this phone, and not worth a word in the report (another maker's stock launcher).
    bool quiet = false;
};

// How one stage ended on the phone.
struct StageReport {
    QString stage;
    QString result; // stage_result_text
    qint64 ms = 0;
    bool failed = false;
    bool changed = false;
};

enum class RecipeEnd { Done, Failed, Disconnected, Stopped };

struct RecipeOutcome {
    QList<StageReport> stages; // every stage of recipe_stages(), in order ("Not run" after a stop)
    RecipeEnd end = RecipeEnd::Done;
    QString text; // "Done", "Failed: {entry}: {the phone's line}", "Disconnected at {stage}", "Stopped at {stage}"
};

struct RecipeProgress {
    // The stage now running ("Apps", ...).
    std::function<void(const QString& stage)> stage_started;
    std::function<void(const EntryReport&)> entry_ended;
    std::function<void(const StageReport&)> stage_ended;
    // Asked before every command: once it says yes, no further command goes to the phone (the
    // one under way finishes) and the recipe ends "Stopped at {stage}".
    std::function<bool()> stop_requested;
};

// Runs the recipe's entries on the phone in the fixed order (apps, permissions, lock-down) and,
// when the recipe asks for it and anything was changed, reboots it. The first failed stage stops
// this phone; a phone that leaves stops it too.
RecipeOutcome apply_recipe(const Recipe& recipe, const RecipeTarget& target, const PhoneCall& call,
                           const RecipeProgress& progress = {});

// A stage's cell in the report: "Failed: {entry}: {line}", else "Done" (something changed) or
// "Already matched", followed by "; {end}: {entries}" for each of not on this phone, by hand,
// not supported, not needed. "Nothing to do" for a stage without entries.
QString stage_result_text(const QList<EntryReport>& ends, const QString& release);
