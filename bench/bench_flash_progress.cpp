// Reading the write percentage from the flashing tool's output as it arrives: a 160 000-character
// line (a tool or a driver that prints without line ends) handed on in 256-byte pieces, as the
// runner's pipe delivers it, against the same bytes with a line end every 80 characters (the
// anchor). Read once per byte, the long line costs no more than the anchor (ratio about 1 or
// below: it has fewer lines to scan); re-scanning the open line on every piece made the long
// line cost thousands of times more.
#include "operations/esptool_output.h"
#include "harness.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {
double read_in_pieces(const QByteArray& output)
{
    QElapsedTimer clock;
    clock.start();
    FlashProgressReader reader;
    for (qsizetype at = 0; at < output.size(); at += 256)
        (void)reader.feed(output.mid(at, 256));
    return clock.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QByteArray long_line(160000, 'x');
    long_line += "\nWriting at 0x0000c1a4... (7 %)\n";
    QByteArray short_lines = long_line;
    for (qsizetype at = 79; at < 160000; at += 80)
        short_lines[at] = '\n';
    const int runs = 5;
    std::vector<double> figure, anchor;
    for (int i = 0; i < runs; ++i) {
        figure.push_back(read_in_pieces(long_line));
        anchor.push_back(read_in_pieces(short_lines));
    }
    bench::report(QStringLiteral("flash progress, one long line"), bench::median(figure), bench::median(anchor),
                  QStringLiteral("ms"), QStringLiteral("median of %1; anchor: the same bytes in 80-character lines").arg(runs));
    return 0;
}
