// The drawn icons: a disc in the item's colour with a white glyph, painted at four times the
// final size so the Lanczos shrink gives smooth edges.
#include "ui/icon_painter.h"
#include "ui/lanczos.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// Division rounded down, also for negative numerators.
int floor_div(int a, int b)
{
    int q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

struct Pt {
    int x;
    int y;
};

// The centre of pixel cell (x, y) in painter coordinates.
QPointF centre_of(Pt p)
{
    return {p.x + 0.5, p.y + 0.5};
}

// Everything a glyph needs: the painter, the geometry of the canvas and the two colours.
class Canvas {
public:
    Canvas(QImage& image, const QColor& color) : painter_(&image), color_(color)
    {
        painter_.setRenderHint(QPainter::Antialiasing, true);
        painter_.setPen(Qt::NoPen);
        s = image.width();
        cx = cy = floor_div(s, 2);
        r = int(0.15 * s);
        w = std::max(floor_div(s, 20), 3);
    }

    int s, cx, cy, r, w;
    const QColor white{0xFF, 0xFF, 0xFF};
    const QColor& color() const { return color_; }

    // Box covering the pixels (x0, y0) to (x1, y1), both corners included.
    static QRectF box(Pt a, Pt b)
    {
        const int x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
        const int y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
        return QRectF(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
    }

    void fill(const QPainterPath& path, const QColor& c)
    {
        painter_.setBrush(c);
        painter_.drawPath(path);
    }

    void rect(Pt a, Pt b, const QColor& c)
    {
        painter_.fillRect(box(a, b), c);
    }

    void ellipse(Pt a, Pt b, const QColor& c)
    {
        QPainterPath path;
        path.addEllipse(box(a, b));
        fill(path, c);
    }

    void polygon(std::initializer_list<Pt> points, const QColor& c)
    {
        QPolygonF poly;
        for (Pt p : points)
            poly << centre_of(p);
        QPainterPath path;
        path.addPolygon(poly);
        path.closeSubpath();
        fill(path, c);
    }

    // A straight stroke of `width` with flat ends. Upright and level strokes cover whole pixels:
    // across the stroke the pixels c - width/2 .. c - width/2 + width - 1, along it both end pixels.
    void line(Pt a, Pt b, int width, const QColor& c)
    {
        const int lo = floor_div(width, 2);
        if (a.x == b.x) {
            rect({a.x - lo, a.y}, {a.x - lo + width - 1, b.y}, c);
            return;
        }
        if (a.y == b.y) {
            rect({a.x, a.y - lo}, {b.x, a.y - lo + width - 1}, c);
            return;
        }
        const QPointF p0 = centre_of(a), p1 = centre_of(b);
        const QPointF d = p1 - p0;
        const double len = std::hypot(d.x(), d.y());
        const QPointF u = d / len;
        const QPointF n(-u.y(), u.x());
        const QPointF s0 = p0 - 0.5 * u, s1 = p1 + 0.5 * u;
        const QPointF half = n * (width / 2.0);
        QPainterPath path;
        path.addPolygon(QPolygonF{s0 + half, s1 + half, s1 - half, s0 - half});
        path.closeSubpath();
        fill(path, c);
    }

    // Segment by segment, no joins.
    void polyline(std::initializer_list<Pt> points, int width, const QColor& c)
    {
        const Pt* prev = nullptr;
        for (const Pt& p : points) {
            if (prev)
                line(*prev, p, width, c);
            prev = &p;
        }
    }

    // An arc of the ellipse in the box (a, b), stroke `width` inside the box, drawn clockwise on
    // screen from `start` to `end` degrees (0 = 3 o'clock). A sweep of 360 or more is a full ring.
    void arc(Pt a, Pt b, double start, double end, int width, const QColor& c)
    {
        const QRectF outer = box(a, b);
        const QRectF inner = outer.adjusted(width, width, -width, -width);
        double sweep = end - start;
        if (sweep < 360.0) {
            sweep = std::fmod(sweep, 360.0);
            if (sweep <= 0)
                sweep += 360.0;
        }
        QPainterPath path;
        if (sweep >= 360.0) {
            path.addEllipse(outer);
            if (inner.isValid())
                path.addEllipse(inner);
            path.setFillRule(Qt::OddEvenFill);
        } else {
            // The painter counts angles counter-clockwise; ours run clockwise.
            path.arcMoveTo(outer, -start);
            path.arcTo(outer, -start, -sweep);
            if (inner.isValid())
                path.arcTo(inner, -end, sweep);
            else
                path.lineTo(outer.center());
            path.closeSubpath();
        }
        fill(path, c);
    }

private:
    QPainter painter_;
    QColor color_;
};

void glyph_close(Canvas& k)
{
    const int cx = k.cx, cy = k.cy, r = k.r;
    k.line({cx - r, cy - r}, {cx + r, cy + r}, k.w, k.white);
    k.line({cx + r, cy - r}, {cx - r, cy + r}, k.w, k.white);
}

void glyph_uninstall(Canvas& k)
{
    const int cx = k.cx, r = k.r, w = k.w;
    const int t = k.cy - r, b = k.cy + r, left = cx - r, right = cx + r, h = w + 2;
    k.rect({left, t}, {right, t + h}, k.white);
    k.rect({cx - floor_div(r, 3), t - h}, {cx + floor_div(r, 3), t}, k.white);
    k.rect({left + w, t + h + 2 * w}, {right - w, b}, k.white);
    const int slot = std::max(floor_div(w, 2), 2);
    for (int d : {floor_div(-r, 3), 0, floor_div(r, 3)})
        k.line({cx + d, t + h + 4 * w}, {cx + d, b - 2 * w}, slot, k.color());
}

void glyph_restore(Canvas& k)
{
    const int cx = k.cx, cy = k.cy, r = k.r, w = k.w;
    k.arc({cx - r, cy - r}, {cx + r, cy + r}, -60, 240, w, k.white);
    const double rad = -60.0 * std::numbers::pi / 180.0;
    const int ax = cx + int(std::trunc(r * std::cos(rad)));
    const int ay = cy + int(std::trunc(r * std::sin(rad)));
    const int a = 2 * w;
    k.polygon({{ax + a, ay}, {ax - floor_div(a, 2), ay - a}, {ax - floor_div(a, 2), ay + a}}, k.white);
}

void glyph_home(Canvas& k)
{
    const int cx = k.cx, cy = k.cy, r = k.r, w = k.w;
    const int t = cy - r, b = cy + r, m = cy - floor_div(r, 4);
    k.polygon({{cx, t}, {cx - r, m}, {cx + r, m}}, k.white);
    k.rect({cx - r + 2 * w, m}, {cx + r - 2 * w, b}, k.white);
    k.rect({cx - floor_div(r, 3), cy}, {cx + floor_div(r, 3), b}, k.color());
}

void glyph_disable(Canvas& k)
{
    const int cx = k.cx, cy = k.cy, r = k.r, w = k.w;
    k.arc({cx - r, cy - r}, {cx + r, cy + r}, 0, 360, w, k.white);
    k.line({cx - r + w, cy - r + w}, {cx + r - w, cy + r - w}, w, k.white);
}

void glyph_shield(Canvas& k)
{
    const int cx = k.cx, cy = k.cy, r = k.r;
    k.polygon({{cx, cy - r},
               {cx + r, cy - floor_div(r, 2)},
               {cx + r, cy + floor_div(r, 4)},
               {cx, cy + r},
               {cx - r, cy + floor_div(r, 4)},
               {cx - r, cy - floor_div(r, 2)}},
              k.white);
    k.polyline({{cx - floor_div(r, 2), cy}, {cx - floor_div(r, 6), cy + floor_div(r, 2)},
                {cx + floor_div(r, 2), cy - floor_div(r, 3)}},
               std::max(k.w, 4), k.color());
}

void glyph_reboot(Canvas& k)
{
    const int cx = k.cx, cy = k.cy, r = k.r, w = k.w;
    k.arc({cx - r, cy - r}, {cx + r, cy + r}, -240, 60, w, k.white);
    k.line({cx, cy - r}, {cx, cy}, w, k.white);
}

void glyph_warning(Canvas& k)
{
    const int cx = k.cx, cy = k.cy, r = k.r, w = k.w;
    k.polygon({{cx, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}}, k.white);
    k.line({cx, cy - floor_div(r, 2)}, {cx, cy + floor_div(r, 3)}, std::max(w, 3), k.color());
    const int dy = cy + floor_div(2 * r, 3);
    k.ellipse({cx - w, dy - w}, {cx + w, dy + w}, k.color());
}

using Glyph = void (*)(Canvas&);
const std::pair<const char*, Glyph> kGlyphs[] = {
    {"close", glyph_close},     {"uninstall", glyph_uninstall}, {"restore", glyph_restore},
    {"home", glyph_home},       {"disable", glyph_disable},     {"shield", glyph_shield},
    {"reboot", glyph_reboot},   {"warning", glyph_warning},
};

} // namespace

QImage paint_icon_canvas(const QString& name, const QColor& color, int size)
{
    if (size <= 0)
        return {};
    const int s = 4 * size;
    QImage image(s, s, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        Canvas k(image, color);
        k.ellipse({0, 0}, {s - 1, s - 1}, color);
        for (const auto& [glyph_name, paint] : kGlyphs) {
            if (name == QLatin1String(glyph_name)) {
                paint(k);
                break;
            }
        }
    } // the painter ends here, before the image leaves
    return image;
}

QImage draw_icon_image(const QString& name, const QColor& color, int size)
{
    return lanczos_resize(paint_icon_canvas(name, color, size), size, size);
}
