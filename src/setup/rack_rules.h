#pragma once
#include "device/rack_phone_facts.h"

#include <QList>
#include <QString>
#include <optional>

// Judging a phone of a rack before it is provisioned, and the texts of the rack window.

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
// "{n} of {m} phones provisioned" ("1 of 1 phone provisioned").
QString rack_summary(int provisioned, int started);
// The log line of a Start: "Provisioning {n} phones in {mode} mode" ("Provisioning 1 phone ...").
QString rack_start_line(int phones, bool super_admin);

// A row's state as the window shows it: a failure that carries the phone's refusal and its
// advice ("... \u2014 Remove every account from the phone ...") is split in the two, so that the
// advice keeps a line of its own while the refusal is cut short; `advice` is empty otherwise.
struct RackStateLines {
    QString state;
    QString advice;
};
RackStateLines rack_state_lines(const QString& text);

// What a row says before Start about a phone ticked for Super Admin that has accounts (which
// makes the phone refuse the device owner): "Has {n} account(s): Super Admin will be refused";
// empty for any other phone, mode or an unticked row.
QString rack_tick_warning(const RackPhoneFacts& facts, bool super_admin, bool ticked);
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
