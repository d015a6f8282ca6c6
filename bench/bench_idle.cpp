// Idle cost: the program's own CPU (its threads, not the bridge processes it starts) over 60 s
// with the simulated phone connected and polled every 5 s, next to the bare window idling
// over the same 60 s.
#include "harness.h"
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bench::FreshPhone phone;
    if (!phone.ok())
        return 1;
    bench::WindowRun program(bench::demo_program(), phone.environment());
    bench::WindowRun anchor(bench::anchor_program(), phone.environment());
    if (program.wait_shown() < 0 || anchor.wait_shown() < 0)
        return 1;
    // The first poll comes at 2 s; the connect follow-up reads the phone up to ten times, 2 s apart.
    bench::sleep_ms(25000);
    const int calls_before = phone.call_count();
    const double p0 = program.cpu_seconds(), a0 = anchor.cpu_seconds();
    const int seconds = 60;
    bench::sleep_ms(seconds * 1000);
    const double p = (program.cpu_seconds() - p0) / seconds * 100;
    const double a = (anchor.cpu_seconds() - a0) / seconds * 100;
    const int polls = phone.call_count() - calls_before;
    bench::report(QStringLiteral("idle CPU, phone polled"), p, a, QStringLiteral("% of a core"),
                  QStringLiteral("over %1 s, %2 bridge calls meanwhile, goal <= 0.5 %").arg(seconds).arg(polls));
    return 0;
}
