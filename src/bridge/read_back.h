#pragma once
#include "bridge/process_runner.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// `appops set` and `settings put` print nothing when they take, and a stream cut short prints
// nothing too (exit 0). So what they set is read back: the phone's own line is the proof.
struct ReadBack {
    QStringList args;
    std::function<bool(const ProcessResult&)> shows;
};

// The read-back of a setting command: "shell appops set {pkg} {OP} {mode}" is read with
// "shell appops get {pkg} {OP}" and needs a line "{OP}: {mode}" (real phones add "; time=..."
// after it); "shell settings put {ns} {key} {value}" is read with "shell settings get {ns} {key}"
// and needs the line "{value}". None for any other command.
std::optional<ReadBack> read_back_for(const QStringList& args);

// The reason a read-back gives for a setting the phone did not keep: its refusal when it
// refused or said nothing, else "the phone still reads \"{first line}\"".
QString read_back_reason(const ProcessResult& r);
