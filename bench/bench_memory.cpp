// Memory: peak resident memory 5 s after the window shows, the demo program against a fresh
// simulated phone versus the bare 40-button window, runs alternating; on an X display and offscreen.
#include "harness.h"
#include <QCoreApplication>
#include <cstdio>

namespace {
double peak_after_show(const QString& program, const QProcessEnvironment& env)
{
    bench::WindowRun run(program, env);
    if (run.wait_shown() < 0)
        return -1;
    bench::sleep_ms(5000);
    return run.peak_rss_mib();
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 3;
    for (const std::unique_ptr<bench::Display>& display : bench::displays()) {
        std::vector<double> program, anchor;
        for (int i = 0; i < runs; ++i) {
            bench::FreshPhone phone;
            if (!phone.ok()) {
                std::fprintf(stderr, "peak memory: the simulated phone could not be made\n");
                return 1;
            }
            const QProcessEnvironment env = display->apply(phone.environment());
            program.push_back(peak_after_show(bench::demo_program(), env));
            anchor.push_back(peak_after_show(bench::anchor_program(), env));
            if (program.back() < 0 || anchor.back() < 0) {
                std::fprintf(stderr, "peak memory, %s: a window did not show\n", qPrintable(display->name()));
                return 1;
            }
        }
        // The guard applies where a user starts the program; offscreen is for reference.
        const bool guarded = display->is_x();
        bench::report(QStringLiteral("peak memory 5 s, %1").arg(display->name()), bench::median(program),
                      bench::median(anchor), QStringLiteral("MiB"),
                      QStringLiteral("median of %1%2").arg(runs).arg(guarded ? QString() : QStringLiteral(", for reference")),
                      guarded ? 1.75 : 0);
    }
    return bench::exit_code();
}
