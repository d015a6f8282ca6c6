#pragma once
// The simulated phone reached as the program reaches adb, for the recipe's own functions: one
// phone named by -s; a phone that left raises PhoneGone, as the bridge's runner does.
#include "bridge/phone.h"
#include "bridge/process_runner.h"
#include "setup/recipe_apply.h"
#include "support/phone_sim.h"

inline PhoneCall sim_call(const QString& serial)
{
    return [serial](const QStringList& args) {
        const ProcessResult r = run_process(PhoneSim::adbPath(), QStringList{"-s", serial} + args, 60000);
        if (r.stderr_text.contains(QStringLiteral("device '%1' not found").arg(serial)))
            throw PhoneGone(serial);
        return r;
    };
}
