#pragma once
#include <QString>

class Bridge;
class Phone;
struct ProcessResult;

// What became of "adb reboot".
enum class RebootOutcome {
    Sent,    // the bridge took it: the phone goes down now
    Refused, // the bridge answered with a refusal ("error: device unauthorized.", "error: closed")
    NotRun,  // the command did not run (no phone, the phone left, adb missing or timed out)
};

struct RebootAnswer {
    RebootOutcome outcome = RebootOutcome::NotRun;
    // The bridge's own refusal line, or why the command did not run; empty when sent.
    QString line;
    // The phone had left: the runner has already logged the one line that says so.
    bool phone_gone = false;

    bool sent() const { return outcome == RebootOutcome::Sent; }
};

// The bridge's answer to "reboot", judged. Only the bridge's own answer tells that the phone took
// it: "error: device unauthorized." and "error: closed" come with the phone still up.
RebootAnswer judge_reboot(const ProcessResult& r);
// Sends "reboot" to the phone and judges the answer (worker tasks only; throws nothing).
RebootAnswer reboot_phone(Bridge& bridge, const Phone& phone);
