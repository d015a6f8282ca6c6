#include "rack_run.h"
#include "support/test_app.h"
#include "setup/rack_rules.h"
#include "setup/rack_window.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <cstdio>
#include <sys/resource.h>

#include "stall_monitor.h"

namespace bench {
double cpu_ms(int who)
{
    rusage u{};
    getrusage(who, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double provision(RackWindow* w, const QStringList& serials, int started)
{
    for (const RackWindow::Row& r : w->rows)
        r.tick->setChecked(serials.contains(r.serial));
    QElapsedTimer clock;
    clock.start();
    w->start_button->click();
    // The window's own summary text: a rack of one reads "1 of 1 phone provisioned".
    const QString summary = rack_summary(started, started);
    if (!run_until([&] { return w->status_label->text() == summary; }, 300000)) {
        std::fprintf(stderr, "rack of %lld did not finish: %s\n", static_cast<long long>(serials.size()),
                     qPrintable(w->status_label->text()));
        return -1;
    }
    return double(clock.nsecsElapsed()) / 1e6;
}

RackPhones add_rack_phones(PhoneSim& first)
{
    RackPhones r;
    r.phones << first;
    r.devices << qMakePair(QStringLiteral("28141FDH2000AB"), QStringLiteral("device"));
    r.rack << QStringLiteral("28141FDH2000AB");
    for (int i = 1; i <= 8; ++i) {
        const QString serial = QStringLiteral("RACK%1").arg(i, 4, 10, QLatin1Char('0'));
        r.phones << first.addPhone(serial, QStringLiteral("demo"));
        r.devices.append({serial, QStringLiteral("device")});
        if (i < 8)
            r.rack << serial;
    }
    r.alone = QStringLiteral("RACK0008");
    return r;
}
} // namespace bench
