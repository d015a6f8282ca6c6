/*
 * Turns the facts read from a phone and the outcomes of a run into yes/no decisions and window
 * texts. The functions keep no state, so they can be called in any order. One rule feeds the next:
 * the mode's default tick rests on the eligibility check, and the tally on the retry rule.
 * RackWindow::set_state picks its colour from the opening words of these texts, so rewording them
 * changes the colours.
 */
#include "setup/rack_rules.h"
#include "bridge/refusal_advice.h"

#include <QRegularExpression>

bool super_admin_eligible(const RackPhoneFacts& facts)
{
    return facts.other_owner.isEmpty() && facts.accounts_mode == DeviceMode::SuperAdmin;
}

QString eligibility_text(const RackPhoneFacts& facts)
{
    if (!facts.other_owner.isEmpty())
        return QStringLiteral("Normal only: %1 is device owner").arg(facts.other_owner);
    if (facts.accounts_mode == DeviceMode::SuperAdmin)
        return QStringLiteral("Super Admin or Normal");
    // The count tells the two reasons apart: 2 accounts names the accounts, while 0 leaves several
    // users as the reason.
    if (facts.accounts_mode == DeviceMode::Normal)
        return facts.accounts.value_or(0) > 0 ? QStringLiteral("Normal only: accounts on the phone")
                                               : QStringLiteral("Normal only: several users");
    return QStringLiteral("Unknown");
}

QString accounts_text(const RackPhoneFacts& facts)
{
    if (!facts.accounts)
        return QStringLiteral("?");
    return *facts.accounts == 1 ? QStringLiteral("1 account") : QStringLiteral("%1 accounts").arg(*facts.accounts);
}

QString launcher_text(const RackPhoneFacts& facts)
{
    if (!facts.launcher_installed)
        return QStringLiteral("?");
    return *facts.launcher_installed ? QStringLiteral("Launcher installed") : QStringLiteral("No launcher");
}

QString rack_end_text(RackEnd end, const QString& detail)
{
    switch (end) {
    case RackEnd::Done:
        return QStringLiteral("Done");
    case RackEnd::Failed:
        return QStringLiteral("Failed: %1").arg(detail);
    case RackEnd::Disconnected:
        return QStringLiteral("Disconnected at %1").arg(detail);
    case RackEnd::Stopped:
        return QStringLiteral("Stopped at %1").arg(detail);
    case RackEnd::None:
        break;
    }
    return detail;
}

// The noun follows `started`, not `provisioned`: 0 and 1 give "0 of 1 phone provisioned".
QString rack_summary(int provisioned, int started)
{
    return QStringLiteral("%1 of %2 %3 provisioned")
        .arg(provisioned)
        .arg(started)
        .arg(started == 1 ? QStringLiteral("phone") : QStringLiteral("phones"));
}

QString rack_start_line(int phones, bool super_admin)
{
    return QStringLiteral("Provisioning %1 %2 in %3 mode")
        .arg(phones)
        .arg(phones == 1 ? QStringLiteral("phone") : QStringLiteral("phones"),
             super_admin ? QStringLiteral("Super Admin") : QStringLiteral("Normal"));
}

RackStateLines rack_state_lines(const QString& text)
{
    // explained_refusal joins the refusal line and its advice with " \u2014 ".
    const QString advice = refusal_advice(text);
    const QString tail = QStringLiteral(" \u2014 ") + advice;
    if (advice.isEmpty() || !text.endsWith(tail))
        return {text, QString()};
    return {text.left(text.size() - tail.size()), advice};
}

QString rack_tick_warning(const RackPhoneFacts& facts, bool super_admin, bool ticked)
{
    // Passing this guard means a count above 0, so `accounts` holds a value and may be
    // dereferenced below.
    if (!super_admin || !ticked || facts.accounts.value_or(0) <= 0)
        return {};
    return QStringLiteral("Has %1 account(s): Super Admin will be refused").arg(*facts.accounts);
}

bool rack_retry_wanted(RackEnd end)
{
    return end == RackEnd::Failed || end == RackEnd::Disconnected || end == RackEnd::Stopped;
}

bool rack_ticked(const RackPhoneFacts& facts, bool super_admin)
{
    return !super_admin || super_admin_eligible(facts);
}

RackTally rack_tally(const QList<RackEnd>& ends, const QList<bool>& started)
{
    RackTally t;
    // The shorter list sets the end. Done, Failed, None with started true, true, false gives 1
    // done of 2 started and a retry on offer.
    for (qsizetype r = 0; r < ends.size() && r < started.size(); ++r) {
        if (!started[r])
            continue;
        ++t.started;
        t.done += ends[r] == RackEnd::Done ? 1 : 0;
        t.any_to_retry = t.any_to_retry || rack_retry_wanted(ends[r]);
    }
    return t;
}
