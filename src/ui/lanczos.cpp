#include "ui/lanczos.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    const double px = std::numbers::pi * x;
    return std::sin(px) / px;
}

double lanczos_kernel(double x, int lobes)
{
    x = std::fabs(x);
    return x < lobes ? sinc(x) * sinc(x / lobes) : 0.0;
}

// The source taps of one output coordinate: the first source index and one weight per tap.
struct Taps {
    int first = 0;
    std::vector<float> weights;
};

std::vector<Taps> filter_taps(int in_size, int out_size, int lobes)
{
    const double scale = double(in_size) / out_size;
    const double stretch = std::max(scale, 1.0);
    const double support = lobes * stretch;
    std::vector<Taps> taps(out_size);
    for (int i = 0; i < out_size; ++i) {
        const double centre = (i + 0.5) * scale;
        const int lo = std::max(0, int(std::floor(centre - support)));
        const int hi = std::min(in_size, int(std::ceil(centre + support)));
        Taps& t = taps[i];
        t.first = lo;
        double sum = 0.0;
        std::vector<double> w;
        w.reserve(std::max(0, hi - lo));
        for (int j = lo; j < hi; ++j) {
            const double v = lanczos_kernel((j + 0.5 - centre) / stretch, lobes);
            w.push_back(v);
            sum += v;
        }
        t.weights.reserve(w.size());
        for (double v : w)
            t.weights.push_back(float(sum != 0.0 ? v / sum : 0.0));
    }
    return taps;
}

int to_byte(float v)
{
    return std::clamp(int(std::lround(v)), 0, 255);
}

} // namespace

QImage lanczos_resize(QImage src, int width, int height, int lobes)
{
    if (src.isNull() || width <= 0 || height <= 0 || lobes <= 0)
        return {};
    // In place when the caller handed its only copy over.
    src.convertTo(QImage::Format_ARGB32_Premultiplied);
    const int in_w = src.width();
    const int in_h = src.height();
    const std::vector<Taps> htaps = filter_taps(in_w, width, lobes);
    const std::vector<Taps> vtaps = filter_taps(in_h, height, lobes);

    // The horizontal pass makes rows of width x 4 channels (a, r, g, b), premultiplied, as the
    // vertical pass first needs them. Only the rows one output row reads are kept, in a ring:
    // the rows an output row starts at never go back up, so a row is dropped once passed.
    size_t ring_rows = 1;
    for (const Taps& t : vtaps)
        ring_rows = std::max(ring_rows, t.weights.size());
    const size_t row_floats = size_t(width) * 4;
    std::vector<float> ring(ring_rows * row_floats);
    std::vector<float> row(size_t(in_w) * 4);
    int next_row = 0; // the first source row not filtered yet

    // One source row through the horizontal filter, into its place in the ring. The row is
    // unpacked to floats once; every tap then reads plain floats.
    auto filter_row = [&](int y) {
        const auto* line = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        for (int x = 0; x < in_w; ++x) {
            row[size_t(x) * 4 + 0] = float(qAlpha(line[x]));
            row[size_t(x) * 4 + 1] = float(qRed(line[x]));
            row[size_t(x) * 4 + 2] = float(qGreen(line[x]));
            row[size_t(x) * 4 + 3] = float(qBlue(line[x]));
        }
        float* out = &ring[(size_t(y) % ring_rows) * row_floats];
        for (int x = 0; x < width; ++x) {
            const Taps& t = htaps[x];
            const float* p = &row[size_t(t.first) * 4];
            float a = 0, r = 0, g = 0, b = 0;
            for (size_t k = 0; k < t.weights.size(); ++k, p += 4) {
                const float w = t.weights[k];
                a += w * p[0];
                r += w * p[1];
                g += w * p[2];
                b += w * p[3];
            }
            out[x * 4 + 0] = a;
            out[x * 4 + 1] = r;
            out[x * 4 + 2] = g;
            out[x * 4 + 3] = b;
        }
    };

    // Vertical pass: whole rows at a time (the same order of sums per pixel), then into the result.
    QImage result(width, height, QImage::Format_ARGB32_Premultiplied);
    std::vector<float> acc(row_floats);
    for (int y = 0; y < height; ++y) {
        const Taps& t = vtaps[y];
        const int last = t.first + int(t.weights.size());
        for (; next_row < last; ++next_row)
            filter_row(next_row);
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (size_t k = 0; k < t.weights.size(); ++k) {
            const float w = t.weights[k];
            const float* src_row = &ring[(size_t(t.first + int(k)) % ring_rows) * row_floats];
            for (size_t i = 0; i < row_floats; ++i)
                acc[i] += w * src_row[i];
        }
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < width; ++x) {
            float a = acc[size_t(x) * 4 + 0], r = acc[size_t(x) * 4 + 1], g = acc[size_t(x) * 4 + 2],
                  b = acc[size_t(x) * 4 + 3];
            // The kernel's negative lobes overshoot next to an edge. Where the coverage rises above
            // full, bring the colour down with it so the pixel keeps its hue; then keep a valid
            // premultiplied pixel.
            if (a > 255.0f) {
                const float f = 255.0f / a;
                r *= f;
                g *= f;
                b *= f;
                a = 255.0f;
            }
            const int ia = to_byte(a);
            line[x] = qRgba(std::min(to_byte(r), ia), std::min(to_byte(g), ia), std::min(to_byte(b), ia), ia);
        }
    }
    return result;
}
