// The glyphs read back from the 4x canvas of a 50-pixel icon (canvas 200 x 200, centre 100,
// glyph radius 30, stroke 10).
#include "ui/icon_painter.h"

#include <QTest>

namespace {
// Three unequal channels (47, 100, 156), so an image with red and blue swapped does not pass.
const QColor kColour(0x2F, 0x64, 0x9C);

// The values index the table in kind_name() and travel through the test data as int, so order and
// table must stay in step.
enum Kind { Clear = 0, White = 1, Colour = 2, Other = 3 };

// Allows no tolerance: a partly transparent pixel or a blend of white and colour is Other. Boxes
// checked with it must therefore keep off anti-aliased edges.
Kind exact_kind(QRgb p)
{
    const QColor c = QColor::fromRgba(p);
    if (qAlpha(p) == 0)
        return Clear;
    if (qAlpha(p) != 255)
        return Other;
    if (c.rgb() == qRgb(255, 255, 255))
        return White;
    if (c.rgb() == kColour.rgb())
        return Colour;
    return Other;
}

// For runs across anti-aliased edges: whichever of white and the colour the pixel is nearer to.
Kind nearest_kind(QRgb p)
{
    // Sum of the channel differences; white and the colour are 462 apart. A blend of (151, 178,
    // 206) is 230 from white and 232 from the colour, so it counts as white. Alpha is ignored, so
    // the caller has to sort out transparent pixels first.
    auto dist = [p](const QColor& c) {
        return std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue());
    };
    return dist(Qt::white) <= dist(kColour) ? White : Colour;
}

QString kind_name(int k)
{
    static const char* names[] = {"clear", "white", "colour", "other"};
    return QString::fromLatin1(names[k]);
}

QImage canvas(const QString& icon)
{
    // One known format with unmultiplied channels, so the tests read the same values whatever
    // format the painter works in.
    return paint_icon_canvas(icon, kColour, 50).convertToFormat(QImage::Format_ARGB32);
}
} // namespace

// Qt Test pairs the slots by name: region_data() fills the table and region() then runs once for
// each row. A renamed slot must keep its partner's name plus "_data".
class DrawnIconsTest : public QObject {
    Q_OBJECT
private slots:
    void canvas_is_four_times_the_size();
    void region_data();
    void region();
    void run_data();
    void run();
    void unknown_name_is_a_plain_disc();
    void finished_icon_size_data();
    void finished_icon_size();
};

void DrawnIconsTest::canvas_is_four_times_the_size()
{
    const QImage img = paint_icon_canvas(QStringLiteral("home"), kColour, 50);
    QCOMPARE(img.size(), QSize(200, 200));
    QVERIFY(img.hasAlphaChannel());
    // Size 0 gives a null image, not an empty canvas.
    QVERIFY(paint_icon_canvas(QStringLiteral("home"), kColour, 0).isNull());
}

// Every pixel of the box (x0, y0)..(x1, y1), both ends included, is of one kind.
void DrawnIconsTest::region_data()
{
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<int>("kind");
    // A QRect made from two corner points includes both, so the lid box (70, 70)..(130, 82) is 61
    // x 13 pixels.
    auto row = [](const char* tag, const char* icon, int x0, int y0, int x1, int y1, Kind k) {
        QTest::newRow(tag) << QString::fromLatin1(icon) << QRect(QPoint(x0, y0), QPoint(x1, y1)) << int(k);
    };
    // Checks that hold for any icon, an unknown name included. Pixel (5, 5) is about 134 from the
    // centre, well outside the disc's radius of 100. The rim box reaches about 98 from the centre
    // and ends far above the glyph.
    for (const char* icon : {"close", "uninstall", "restore", "home", "disable", "shield", "reboot", "warning", "nope"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 corner outside the disc").arg(QLatin1String(icon))))
            << QString::fromLatin1(icon) << QRect(QPoint(0, 0), QPoint(5, 5)) << int(Clear);
        QTest::newRow(qPrintable(QStringLiteral("%1 disc near its rim").arg(QLatin1String(icon))))
            << QString::fromLatin1(icon) << QRect(QPoint(97, 2), QPoint(103, 20)) << int(Colour);
    }

    // The arms are diagonals through the centre. The boxes between them sit about 15 straight
    // above and left of it, some 10 from either diagonal and so beyond half the stroke.
    row("close centre", "close", 98, 98, 102, 102, White);
    row("close arm top left", "close", 84, 84, 86, 86, White);
    row("close arm top right", "close", 114, 84, 116, 86, White);
    row("close arm bottom left", "close", 84, 114, 86, 116, White);
    row("close between arms above", "close", 99, 84, 101, 86, Colour);
    row("close between arms left", "close", 84, 99, 86, 101, Colour);

    // The bin has straight edges on whole pixels, so strips one pixel wide pin them exactly:
    // columns 70 and 130 are white, 69 and 131 are not.
    row("bin lid", "uninstall", 70, 70, 130, 82, White);
    row("bin left of lid", "uninstall", 69, 70, 69, 82, Colour);
    row("bin right of lid", "uninstall", 131, 70, 131, 82, Colour);
    row("bin handle", "uninstall", 90, 58, 110, 69, White);
    row("bin above handle", "uninstall", 90, 57, 110, 57, Colour);
    row("bin left of handle", "uninstall", 89, 58, 89, 69, Colour);
    row("bin right of handle", "uninstall", 111, 58, 111, 69, Colour);
    row("bin gap lid to body", "uninstall", 70, 83, 130, 101, Colour);
    row("bin body above slots", "uninstall", 80, 102, 120, 109, White);
    row("bin body below slots", "uninstall", 80, 123, 120, 130, White);
    row("bin left of body", "uninstall", 79, 102, 79, 130, Colour);
    row("bin right of body", "uninstall", 121, 102, 121, 130, Colour);
    row("bin below body", "uninstall", 80, 131, 120, 131, Colour);
    // Each slot is 5 columns wide around its x, here 88..92, which leaves 5 white columns between
    // neighbours (93..97 and 103..107) and 8 at each side.
    row("bin slot x=90", "uninstall", 88, 110, 92, 122, Colour);
    row("bin slot x=100", "uninstall", 98, 110, 102, 122, Colour);
    row("bin slot x=110", "uninstall", 108, 110, 112, 122, Colour);
    row("bin body left of slots", "uninstall", 80, 110, 87, 122, White);
    row("bin body between slots 1", "uninstall", 93, 110, 97, 122, White);
    row("bin body between slots 2", "uninstall", 103, 110, 107, 122, White);
    row("bin body right of slots", "uninstall", 113, 110, 120, 122, White);

    // With glyph radius 30 and stroke 10 the ring lies roughly 20 to 30 from the centre; the ring
    // boxes stay in that band. This ring is open at the top, that of "reboot" at the bottom.
    row("restore ring open at the top", "restore", 96, 71, 104, 79, Colour);
    row("restore ring bottom", "restore", 96, 122, 104, 129, White);
    row("restore ring left", "restore", 71, 96, 79, 104, White);
    row("restore ring right", "restore", 122, 96, 129, 104, White);
    row("restore centre", "restore", 88, 88, 104, 112, Colour);
    row("restore below arrowhead", "restore", 105, 97, 112, 112, Colour);
    row("restore arrowhead", "restore", 120, 70, 125, 80, White);
    row("restore beyond arrow tip", "restore", 137, 73, 140, 77, Colour);

    row("home roof", "home", 95, 80, 105, 90, White);
    row("home wall above door", "home", 90, 93, 110, 99, White);
    row("home left of wall", "home", 80, 95, 89, 130, Colour);
    row("home right of wall", "home", 111, 95, 120, 130, Colour);
    // The door covers the same columns as the wall, 90..110, so from row 100 down no white is
    // left. A narrower door would leave white strips and fail here.
    row("home door as wide as the wall", "home", 90, 100, 110, 130, Colour);

    row("disable ring top", "disable", 96, 71, 104, 79, White);
    row("disable ring bottom", "disable", 96, 122, 104, 129, White);
    row("disable ring left", "disable", 71, 96, 79, 104, White);
    row("disable bar centre", "disable", 98, 98, 102, 102, White);
    // This box and the next lie on the diagonal from top right to bottom left, about 14 from the
    // centre and inside the ring. They stay coloured only if the bar runs the other way, from top
    // left to bottom right.
    row("disable inside above bar", "disable", 108, 88, 112, 92, Colour);
    row("disable inside below bar", "disable", 88, 108, 92, 112, Colour);

    row("shield top", "shield", 95, 75, 105, 85, White);
    row("shield right side", "shield", 122, 92, 128, 100, White);
    row("shield outside top left", "shield", 72, 76, 76, 80, Colour);
    // The tick is drawn in the icon colour on the white shield; the white boxes above and below it
    // show that it is a line and not a filled area.
    row("shield tick first stroke", "shield", 89, 106, 91, 108, Colour);
    row("shield tick second stroke", "shield", 104, 101, 106, 103, Colour);
    row("shield above tick", "shield", 98, 88, 102, 92, White);
    row("shield below tick", "shield", 108, 112, 112, 116, White);

    row("reboot ring open at the bottom", "reboot", 96, 122, 104, 129, Colour);
    row("reboot ring left", "reboot", 71, 96, 79, 104, White);
    row("reboot ring right", "reboot", 122, 96, 129, 104, White);
    // Ten columns, 95..104, equal to the stroke width. The strips beside it begin right at 94 and
    // 105, so a bar one pixel wider fails.
    row("reboot bar", "reboot", 95, 80, 104, 100, White);
    row("reboot left of bar", "reboot", 93, 82, 94, 100, Colour);
    row("reboot right of bar", "reboot", 105, 82, 106, 100, Colour);
    row("reboot below bar", "reboot", 95, 101, 104, 110, Colour);

    // Here the triangle is white and the mark inside it coloured, so the expected kinds are the
    // reverse of the reboot bar's.
    row("warning triangle top", "warning", 98, 80, 102, 84, White);
    row("warning stroke", "warning", 95, 85, 104, 110, Colour);
    row("warning left of stroke", "warning", 92, 92, 94, 105, White);
    row("warning right of stroke", "warning", 105, 92, 108, 105, White);
    row("warning dot centre", "warning", 97, 117, 103, 123, Colour);

    // The largest box of this kind that fits: its corners are 70 from the centre each way, about
    // 99 along the diagonal, just inside the radius of 100.
    row("unknown name disc", "nope", 30, 30, 169, 169, Colour);
}

void DrawnIconsTest::region()
{
    QFETCH(QString, icon);
    QFETCH(QRect, box);
    QFETCH(int, kind);
    const QImage img = canvas(icon);
    // bottom() and right() are the last row and column inside the box, hence <=. The first wrong
    // pixel ends the row of the test, and its value is printed as alpha, red, green and blue in
    // hex.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const Kind got = exact_kind(img.pixel(x, y));
            if (got != kind)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3 (#%4), expected %5")
                                     .arg(x)
                                     .arg(y)
                                     .arg(kind_name(got))
                                     .arg(img.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(kind_name(kind))));
        }
    }
}

// The run of one kind through a pixel, along a row or a column, ends where expected.
void DrawnIconsTest::run_data()
{
    // "first" and "last" are the outermost pixels still of the kind, counted along x for a row and
    // along y for a column.
    QTest::addColumn<QString>("icon");
    QTest::addColumn<bool>("along_row");
    QTest::addColumn<QPoint>("through");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    // The dot: radius 10 around (100, 120); at column 93 its chord runs 113..127, centred on 120.
    QTest::newRow("warning dot across") << QStringLiteral("warning") << true << QPoint(100, 120) << int(Colour) << 90 << 110;
    // Column 93 is 7 from the centre, and the root of 100 - 49 is about 7.1, hence 7 pixels up and
    // down from 120.
    QTest::newRow("warning dot down") << QStringLiteral("warning") << false << QPoint(93, 120) << int(Colour) << 113 << 127;
    QTest::newRow("home wall across") << QStringLiteral("home") << true << QPoint(100, 96) << int(White) << 90 << 110;
    QTest::newRow("reboot bar across") << QStringLiteral("reboot") << true << QPoint(100, 90) << int(White) << 95 << 104;
    // The run stops at the white body above (row 109) and below (row 123) the slot.
    QTest::newRow("bin slot down") << QStringLiteral("uninstall") << false << QPoint(90, 115) << int(Colour) << 110 << 122;
}

void DrawnIconsTest::run()
{
    QFETCH(QString, icon);
    QFETCH(bool, along_row);
    QFETCH(QPoint, through);
    QFETCH(int, kind);
    QFETCH(int, first);
    QFETCH(int, last);
    const QImage img = canvas(icon);
    auto kind_at = [&](int i) {
        const QPoint p = along_row ? QPoint(i, through.y()) : QPoint(through.x(), i);
        const QRgb px = img.pixel(p);
        // Less than half opaque counts as clear, so a run also ends at the disc's rim.
        if (qAlpha(px) < 128)
            return Clear;
        return nearest_kind(px);
    };
    const int start = along_row ? through.x() : through.y();
    // The starting pixel must be of the kind itself; otherwise both ends would stay near it and
    // the failure would point to a wrong edge.
    QCOMPARE(int(kind_at(start)), kind);
    int lo = start, hi = start;
    // Walks outwards while the neighbour is of the same kind, and never leaves the canvas
    // (0..199). For the warning dot it goes from 100 to 90 and to 110.
    while (lo > 0 && kind_at(lo - 1) == kind)
        --lo;
    while (hi < 199 && kind_at(hi + 1) == kind)
        ++hi;
    QCOMPARE(lo, first);
    QCOMPARE(hi, last);
}

void DrawnIconsTest::unknown_name_is_a_plain_disc()
{
    const QImage img = canvas(QStringLiteral("no-such-icon"));
    // Counts fully transparent pixels only. The square has 40,000 and the disc covers about
    // 31,416, which leaves about 8,584, less those the rim touches; the limits at the end allow
    // for that.
    int clear = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            if (qAlpha(p) == 0) {
                ++clear;
                continue;
            }
            if (qAlpha(p) == 255) {
                QCOMPARE(QColor::fromRgba(p).rgb(), kColour.rgb());
                continue;
            }
            // Rim pixels are partly transparent but of the disc's own colour (as far as 8 bits
            // of a faint pixel can tell).
            if (qAlpha(p) >= 64) {
                // If the colour was stored multiplied by alpha, one step at alpha 64 is worth
                // about 4 levels, so rounding can shift a channel by about 2. Fainter pixels are
                // too coarse to compare and are passed over.
                QVERIFY(std::abs(qRed(p) - kColour.red()) <= 3);
                QVERIFY(std::abs(qGreen(p) - kColour.green()) <= 3);
                QVERIFY(std::abs(qBlue(p) - kColour.blue()) <= 3);
            }
        }
    }
    // The four corners outside the disc (a disc of diameter 200 leaves about 21% of the square).
    QVERIFY2(clear > 7500 && clear < 9000, qPrintable(QString::number(clear)));
}

void DrawnIconsTest::finished_icon_size_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("50") << 50;
    QTest::newRow("32") << 32;
    // At an odd or tiny size a rounding slip in the scaling would show as an image one pixel off.
    QTest::newRow("7") << 7;
    QTest::newRow("1") << 1;
}

void DrawnIconsTest::finished_icon_size()
{
    QFETCH(int, size);
    for (const char* icon : {"close", "uninstall", "restore", "home", "disable", "shield", "reboot", "warning", "x"}) {
        const QImage img = draw_icon_image(QString::fromLatin1(icon), kColour, size);
        QCOMPARE(img.size(), QSize(size, size));
    }
}

// The class is declared in a .cpp file, so its generated .moc has to be included after it, or its
// meta-object is missing at link time.
QTEST_MAIN(DrawnIconsTest)
#include "test_drawn_icons.moc"
