/*
 * Sends the reboot command and folds the result into one RebootAnswer: a judged answer when the
 * command ran, or the exception's text and whether the phone had gone when the runner threw.
 */
#include "operations/reboot.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/package_answers.h"
#include "bridge/phone_answers.h"

RebootAnswer judge_reboot(const ProcessResult& r)
{
    if (reboot_sent(r))
        return {RebootOutcome::Sent, QString(), false};
    return {RebootOutcome::Refused, refusal_reason(r), false};
}

RebootAnswer reboot_phone(Bridge& bridge, const Phone& phone)
{
    try {
        return judge_reboot(bridge.run_adb(phone, {QStringLiteral("reboot")}));
    } catch (const std::exception& e) {
        return {RebootOutcome::NotRun, error_text(e), is_phone_gone(e)};
    }
}
