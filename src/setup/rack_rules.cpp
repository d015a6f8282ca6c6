#include "setup/rack_rules.h"

#include <QRegularExpression>

std::optional<int> account_count(const QString& dump)
{
    static const QRegularExpression count(QStringLiteral("Accounts:\\s*(\\d+)"));
    std::optional<int> total;
    for (auto it = count.globalMatch(dump); it.hasNext();)
        total = total.value_or(0) + it.next().captured(1).toInt();
    return total;
}

bool super_admin_eligible(const RackPhoneFacts& facts)
{
    return facts.other_owner.isEmpty() && facts.accounts_mode == QLatin1String("superadmin");
}

QString eligibility_text(const RackPhoneFacts& facts)
{
    if (!facts.other_owner.isEmpty())
        return QStringLiteral("Normal only: %1 is device owner").arg(facts.other_owner);
    if (facts.accounts_mode == QLatin1String("superadmin"))
        return QStringLiteral("Super Admin or Normal");
    if (facts.accounts_mode == QLatin1String("normal"))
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

QString rack_summary(int provisioned, int started)
{
    return QStringLiteral("%1 of %2 phones provisioned").arg(provisioned).arg(started);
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
    for (qsizetype r = 0; r < ends.size() && r < started.size(); ++r) {
        if (!started[r])
            continue;
        ++t.started;
        t.done += ends[r] == RackEnd::Done ? 1 : 0;
        t.any_to_retry = t.any_to_retry || rack_retry_wanted(ends[r]);
    }
    return t;
}
