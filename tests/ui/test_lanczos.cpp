/*
 * Checks lanczos_resize() by properties its result must have, without stored reference pictures.
 * The sources are made in memory: flat fills, anti-aliased shapes and a grey step. Between them
 * they pin down size and format, exact flat colours, clean edge colours, the overshoot typical of
 * the filter, and a null image for unusable requests. The tests share no state and can run in any
 * order.
 */
#include "ui/icon_painter.h"
#include "ui/lanczos.h"

#include <QPainter>
#include <QTest>

namespace {
QImage flat(QSize size, const QColor& c)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

// An opaque shape with anti-aliased edges on a transparent ground.
QImage disc_on_clear(int side, const QColor& c)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so the ground must be cleared before painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // For side 200 the ellipse spans 20 to 160 across and 40 to 160 down, leaving clear ground on
    // all sides.
    p.drawEllipse(QRectF(side * 0.1, side * 0.2, side * 0.7, side * 0.6));
    return img;
}
} // namespace

class LanczosTest : public QObject {
    Q_OBJECT
private slots:
    void output_size_data();
    void output_size();
    void flat_colour_stays_flat_data();
    void flat_colour_stays_flat();
    void edges_keep_the_shape_colour_data();
    void edges_keep_the_shape_colour();
    void step_rings_like_a_windowed_sinc();
    void bad_requests_give_null();
};

void LanczosTest::output_size_data()
{
    QTest::addColumn<QSize>("in");
    QTest::addColumn<QSize>("out");
    QTest::newRow("icon 200 to 50") << QSize(200, 200) << QSize(50, 50);
    // 200 / 17 is about 11.8 source pixels per output pixel, so the filter positions differ from
    // pixel to pixel.
    QTest::newRow("uneven factor") << QSize(200, 200) << QSize(17, 17);
    QTest::newRow("enlarging") << QSize(37, 37) << QSize(50, 50);
    // The two directions have different factors here, 4 across and about 1.3 down.
    QTest::newRow("not square") << QSize(100, 60) << QSize(25, 45);
    QTest::newRow("to one pixel") << QSize(8, 8) << QSize(1, 1);
}

void LanczosTest::output_size()
{
    QFETCH(QSize, in);
    QFETCH(QSize, out);
    const QImage res = lanczos_resize(flat(in, Qt::red), out.width(), out.height());
    QCOMPARE(res.size(), out);
    QCOMPARE(res.format(), QImage::Format_ARGB32_Premultiplied);
}

void LanczosTest::flat_colour_stays_flat_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QSize>("out");
    QTest::newRow("opaque accent, shrink") << QColor(0x2F, 0x64, 0x9C) << QSize(50, 50);
    QTest::newRow("half transparent, uneven shrink") << QColor(200, 40, 90, 120) << QSize(23, 31);
    QTest::newRow("white, enlarge") << QColor(Qt::white) << QSize(300, 300);
}

// The result can only be exact if the filter weights add up to one for each output pixel, also at
// the borders, where part of the filter reaches past the image.
void LanczosTest::flat_colour_stays_flat()
{
    QFETCH(QColor, colour);
    QFETCH(QSize, out);
    const QImage src = flat(QSize(200, 200), colour);
    // Read back from the source, because premultiplied storage changes a translucent colour: red
    // 200 at alpha 120 is kept as about 94.
    const QRgb expected = src.pixel(0, 0);
    const QImage res = lanczos_resize(src, out.width(), out.height());
    for (int y = 0; y < res.height(); ++y)
        for (int x = 0; x < res.width(); ++x)
            QCOMPARE(res.pixel(x, y), expected);
}

void LanczosTest::edges_keep_the_shape_colour_data()
{
    QTest::addColumn<QImage>("src");
    QTest::addColumn<QColor>("colour");
    const QColor accent(0x2F, 0x64, 0x9C), orange(0xFF, 0x98, 0x00);
    QTest::newRow("ellipse") << disc_on_clear(200, orange) << orange;
    QTest::newRow("drawn plain disc") << paint_icon_canvas(QStringLiteral("plain"), accent, 50) << accent;
}

void LanczosTest::edges_keep_the_shape_colour()
{
    QFETCH(QImage, src);
    QFETCH(QColor, colour);
    // The conversion divides the alpha out again, so edge pixels can be compared with the plain
    // colour. Without it, green 152 at alpha 128 would read as about 76.
    const QImage res = lanczos_resize(src, src.width() / 4, src.height() / 4).convertToFormat(QImage::Format_ARGB32);
    int edge_pixels = 0;
    for (int y = 0; y < res.height(); ++y) {
        for (int x = 0; x < res.width(); ++x) {
            const QRgb p = res.pixel(x, y);
            const int a = qAlpha(p);
            // Counted before the faint pixels are skipped, so alpha 1 to 63 is included.
            if (a > 0 && a < 255)
                ++edge_pixels;
            if (a < 64)
                continue; // too faint for the 8-bit colour to say much
            // Opaque pixels must match exactly. At alpha 64 one premultiplied step is worth about
            // 255 / 64 = 4 colour levels, so rounding alone can shift a channel by about 2.
            const int tolerance = a == 255 ? 0 : 3;
            const auto close = [&](int got, int want) { return std::abs(got - want) <= tolerance; };
            if (!close(qRed(p), colour.red()) || !close(qGreen(p), colour.green()) || !close(qBlue(p), colour.blue()))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is #%3, alpha %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(p & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                     .arg(a)));
        }
    }
    // Without soft edges the loop would have compared only solid pixels and proved nothing about
    // blending.
    QVERIFY2(edge_pixels > 20, "the shape should have soft edges to look at");
}

// A box or bilinear filter never leaves the range of its input; a windowed sinc overshoots at a
// step, on both sides, and stays symmetric about it.
void LanczosTest::step_rings_like_a_windowed_sinc()
{
    QImage src(200, 8, QImage::Format_ARGB32_Premultiplied);
    for (int x = 0; x < 200; ++x)
        for (int y = 0; y < 8; ++y)
            src.setPixel(x, y, x < 100 ? qRgb(64, 64, 64) : qRgb(192, 192, 192));
    // Four source columns make one output column, so the step at x = 100 falls exactly between
    // output columns 24 and 25. That is why mirrored columns add up to 64 + 192 = 256, give or
    // take one for rounding.
    const QImage res = lanczos_resize(src, 50, 2);
    int lowest = 255, highest = 0;
    for (int x = 0; x < 50; ++x) {
        // The source is grey and its rows are identical, so the red channel of one row is enough.
        lowest = std::min(lowest, qRed(res.pixel(x, 0)));
        highest = std::max(highest, qRed(res.pixel(x, 0)));
        // Mirror symmetry about the step: v(x) + v(49 - x) == 256.
        QVERIFY(std::abs(qRed(res.pixel(x, 0)) + qRed(res.pixel(49 - x, 0)) - 256) <= 1);
    }
    QVERIFY2(lowest < 64, qPrintable(QString::number(lowest)));
    QVERIFY2(highest > 192, qPrintable(QString::number(highest)));
    // Far from the step the level is untouched.
    QCOMPARE(qRed(res.pixel(5, 0)), 64);
    // Output column 44 covers source columns 176 to 179, more than 70 away from the step.
    QCOMPARE(qRed(res.pixel(44, 0)), 192);
}

void LanczosTest::bad_requests_give_null()
{
    // Each call has one bad argument, in turn a null source, a zero width and a negative height,
    // while the others are valid.
    QVERIFY(lanczos_resize(QImage(), 10, 10).isNull());
    QVERIFY(lanczos_resize(flat(QSize(10, 10), Qt::red), 0, 10).isNull());
    QVERIFY(lanczos_resize(flat(QSize(10, 10), Qt::red), 10, -1).isNull());
}

QTEST_MAIN(LanczosTest)
#include "test_lanczos.moc"
