// Start-up: process start to the first painted frame of the main window, the demo program
// against a fresh simulated phone versus the bare 40-button window, runs alternating.
#include "harness.h"
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 8;
    std::vector<double> program, anchor;
    for (int i = -1; i < runs; ++i) { // run -1 warms the file cache and is not counted
        bench::FreshPhone phone;
        if (!phone.ok())
            return 1;
        const double p = bench::WindowRun(bench::demo_program(), phone.environment()).wait_shown();
        const double a = bench::WindowRun(bench::anchor_program(), phone.environment()).wait_shown();
        if (p < 0 || a < 0)
            return 1;
        if (i >= 0) {
            program.push_back(p);
            anchor.push_back(a);
        }
    }
    bench::report(QStringLiteral("start-up to window shown"), bench::median(program), bench::median(anchor),
                  QStringLiteral("ms"), QStringLiteral("median of %1, goal ratio <= 1.3").arg(runs));
    return 0;
}
