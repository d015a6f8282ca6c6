// The release look-ups before the window, against a local site that accepts connections and
// never answers: the three look-ups of start-up versus one look-up alone (the anchor). Asked one
// after the other they cost three time-outs (ratio 3), asked at the same time one (ratio 1).
#include "app/startup.h"
#include "bridge/release_catalog.h"
#include "harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Listening is enough: the kernel completes the connections, nobody reads or answers.
    QTcpServer silent;
    if (!silent.listen(QHostAddress::LocalHost, 0))
        return 1;
    Settings s;
    s.product_site_url = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    Timings t;
    t.listing_timeout_ms = 2000; // the program's 10 s, shortened to keep the run short
    const int runs = 3;
    std::vector<double> startup, single;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        (void)discover_release_names(s, t);
        startup.push_back(clock.nsecsElapsed() / 1e6);
        clock.restart();
        (void)fetch_latest_version(Release::Firmware, s, t);
        single.push_back(clock.nsecsElapsed() / 1e6);
    }
    bench::report(QStringLiteral("look-ups, silent site"), bench::median(startup), bench::median(single),
                  QStringLiteral("ms"),
                  QStringLiteral("median of %1, time-out %2 ms; anchor: one look-up").arg(runs).arg(t.listing_timeout_ms));
    return 0;
}
