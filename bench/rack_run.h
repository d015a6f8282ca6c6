#pragma once
// What the rack benchmarks share: CPU time of this process or its children, and one timed
// Start of the rack window.
#include "support/phone_sim.h"

#include <QList>
#include <QPair>
#include <QStringList>

class RackWindow;

namespace bench {
// User plus system CPU milliseconds of RUSAGE_SELF or RUSAGE_CHILDREN so far.
double cpu_ms(int who);
// Ticks `serials` alone, starts, and returns the milliseconds until the summary line counts
// `started` phones provisioned (every phone the window has started so far); negative when it
// did not within five minutes.
double provision(RackWindow* w, const QStringList& serials, int started);

// The benches' nine phones behind `first` (already made): `first` and RACK0001..RACK0007 form
// the rack, RACK0008 is provisioned alone. Each "demo" phone, listed as "device".
struct RackPhones {
    QList<PhoneSim> phones; // first, then RACK0001..RACK0008
    QList<QPair<QString, QString>> devices;
    QStringList rack;
    QString alone;
};
RackPhones add_rack_phones(PhoneSim& first);

// What one phone's provisioning sent: the calls logged for `serial` (its "-s SERIAL" dropped),
// in order, from its first change of a setting or install to the rack's reading of its facts
// once the run is done.
QStringList provisioning_calls(const QStringList& log, const QString& serial);
// The floor of a rack on this machine without the program: for each of `serials` a plain thread
// sends `calls` to that phone through `adb`, one after another, at most `turns` installs at a
// time (an install or a push), pausing `settle_ms` after the install and the commands that tidy up
// after it, as a run does. Milliseconds until the last thread is done; negative when the calls
// hold no install.
double replay(const QString& adb, const QStringList& serials, const QStringList& calls, int turns, int settle_ms);
} // namespace bench
