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
} // namespace bench
