// Start-up: process start to the first painted frame of the main window, the demo program
// against a fresh simulated phone versus the bare 40-button window, runs alternating. Measured
// on an X display (as a user starts it: the guard applies there) and offscreen (for reference).
// Beside the ratio, the three slowest start-up steps (median milliseconds over the runs), so a
// rise names its cause; "loading and the rest" is what no step covers, mostly loading the
// program and its libraries before main().
#include "harness.h"
#include <QCoreApplication>
#include <QMap>
#include <algorithm>
#include <cstdio>

namespace {
// The `count` slowest steps by their median over the runs, as "NAME N ms, ...".
QString slowest_steps(const QMap<QString, std::vector<double>>& runs_of_step, int count)
{
    std::vector<bench::Step> medians;
    for (auto it = runs_of_step.cbegin(); it != runs_of_step.cend(); ++it)
        medians.push_back({it.key(), bench::median(it.value())});
    std::sort(medians.begin(), medians.end(), [](const bench::Step& a, const bench::Step& b) { return a.ms > b.ms; });
    QStringList parts;
    for (size_t i = 0; i < medians.size() && int(i) < count; ++i)
        parts << QStringLiteral("%1 %2 ms").arg(medians[i].name).arg(medians[i].ms, 0, 'f', 1);
    return parts.join(QStringLiteral(", "));
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = 8;
    for (const std::unique_ptr<bench::Display>& display : bench::displays()) {
        std::vector<double> program, anchor;
        QMap<QString, std::vector<double>> steps;
        for (int i = -1; i < runs; ++i) { // run -1 warms the file cache and is not counted
            bench::FreshPhone phone;
            if (!phone.ok()) {
                std::fprintf(stderr, "start-up: the simulated phone could not be made\n");
                return 1;
            }
            const QProcessEnvironment env = display->apply(phone.environment());
            bench::WindowRun program_run(bench::demo_program(), bench::with_startup_steps(env));
            const double p = program_run.wait_shown();
            const std::vector<bench::Step> program_steps = program_run.steps();
            const double a = bench::WindowRun(bench::anchor_program(), env).wait_shown();
            if (p < 0 || a < 0) {
                std::fprintf(stderr, "start-up, %s: the %s did not show its window\n", qPrintable(display->name()),
                             p < 0 ? "program" : "anchor window");
                return 1;
            }
            if (i < 0)
                continue;
            program.push_back(p);
            anchor.push_back(a);
            double covered = 0;
            for (const bench::Step& s : program_steps) {
                steps[s.name].push_back(s.ms);
                covered += s.ms;
            }
            steps[QStringLiteral("loading and the rest")].push_back(p - covered);
        }
        const bool guarded = display->is_x();
        bench::report(QStringLiteral("start-up, %1").arg(display->name()), bench::median(program),
                      bench::median(anchor), QStringLiteral("ms"),
                      QStringLiteral("median of %1%2; slowest steps: %3")
                          .arg(runs)
                          .arg(guarded ? QString() : QStringLiteral(", for reference"))
                          .arg(slowest_steps(steps, 3)),
                      guarded ? 2.3 : 0);
    }
    return bench::exit_code();
}
