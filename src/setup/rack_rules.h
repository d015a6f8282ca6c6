#pragma once
#include <QList>
#include <QString>
#include <optional>

// Judging a phone of a rack before it is provisioned, and the texts of the rack window.

// What was read from one phone when the rack window opened.
struct RackPhoneFacts {
    QString model;
    QString release;                       // "14"
    std::optional<int> accounts;           // absent: `dumpsys account` could not be read
    std::optional<bool> launcher_installed;
    QString accounts_mode;                 // mode_from_accounts: "superadmin", "normal", "unknown"
    QString other_owner;                   // another app that is device owner (empty: none)
};

// The accounts a `dumpsys account` dump counts over all its users; absent without any
// "Accounts:" line.
std::optional<int> account_count(const QString& dump);

// Whether the rack ticks the phone for Super Admin: no accounts, one user, no other owner.
bool super_admin_eligible(const RackPhoneFacts& facts);

// The eligibility column: "Super Admin or Normal", "Normal only: {why}", "Unknown".
QString eligibility_text(const RackPhoneFacts& facts);
QString accounts_text(const RackPhoneFacts& facts);
QString launcher_text(const RackPhoneFacts& facts);

// How a phone's run ended.
enum class RackEnd { None, Done, Failed, Disconnected, Stopped };
// "Done", "Failed: {reason}", "Disconnected at {step}", "Stopped at {step}".
QString rack_end_text(RackEnd end, const QString& detail);
// "{n} of {m} phones provisioned"
QString rack_summary(int provisioned, int started);
// Whether "Retry failed phones" takes the phone again: it failed, left or was stopped.
bool rack_retry_wanted(RackEnd end);
// Whether a phone is ticked for the mode chosen: every phone for Normal, the eligible ones for
// Super Admin.
bool rack_ticked(const RackPhoneFacts& facts, bool super_admin);

// The rack's phones once the last run ended, counting only those started at least once.
struct RackTally {
    int done = 0;
    int started = 0;
    bool any_to_retry = false;
};
RackTally rack_tally(const QList<RackEnd>& ends, const QList<bool>& started);
