// Start-up: process start to the first painted frame of the main window, the demo program
// against a fresh simulated phone versus the bare 40-button window, runs alternating. Measured
// on an X display (as a user starts it) and offscreen.
#include "harness.h"
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 8;
    for (const std::unique_ptr<bench::Display>& display : bench::displays()) {
        std::vector<double> program, anchor;
        for (int i = -1; i < runs; ++i) { // run -1 warms the file cache and is not counted
            bench::FreshPhone phone;
            if (!phone.ok())
                return 1;
            const QProcessEnvironment env = display->apply(phone.environment());
            const double p = bench::WindowRun(bench::demo_program(), env).wait_shown();
            const double a = bench::WindowRun(bench::anchor_program(), env).wait_shown();
            if (p < 0 || a < 0)
                return 1;
            if (i >= 0) {
                program.push_back(p);
                anchor.push_back(a);
            }
        }
        bench::report(QStringLiteral("start-up, %1").arg(display->name()), bench::median(program),
                      bench::median(anchor), QStringLiteral("ms"),
                      QStringLiteral("median of %1, goal ratio <= 2.3 (guard against regression)").arg(runs));
    }
    return 0;
}
