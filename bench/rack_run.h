#pragma once
// What the rack benchmarks share: CPU time of this process or its children, and one timed
// Start of the rack window.
#include <QStringList>

class RackWindow;

namespace bench {
// User plus system CPU milliseconds of RUSAGE_SELF or RUSAGE_CHILDREN so far.
double cpu_ms(int who);
// Ticks `serials` alone, starts, and returns the milliseconds until the summary line counts
// `started` phones provisioned (every phone the window has started so far); negative when it
// did not within five minutes.
double provision(RackWindow* w, const QStringList& serials, int started);
} // namespace bench
