#pragma once
#include <QImage>

// Resamples `src` to width x height with a separable Lanczos filter of `lobes` lobes (3 by default).
// The filter runs on premultiplied alpha, so transparent surroundings do not darken the edges of
// a shape. When shrinking, the kernel is stretched by the shrink factor (every source pixel counts).
// Returns a Format_ARGB32_Premultiplied image of exactly width x height, or a null image when
// `src` is null or a requested side is not positive. Handing over the only copy of `src` (a
// temporary or std::move) spares a copy of it.
QImage lanczos_resize(QImage src, int width, int height, int lobes = 3);
