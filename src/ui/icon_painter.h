#pragma once
#include <QColor>
#include <QImage>
#include <QString>

// Paints icon `name` for a final side of `size` pixels on a transparent canvas four times as
// large (side 4 x size): a disc in `color` with the glyph in white, details cut out in `color`.
// Glyphs: "close", "uninstall", "restore", "home", "disable", "shield", "reboot", "warning";
// any other name gives the plain disc.
// Coordinates name pixel cells: a box from (x0, y0) to (x1, y1) covers both corner pixels, and
// a line's flat ends include its two end pixels. Null image when `size` is not positive.
QImage paint_icon_canvas(const QString& name, const QColor& color, int size);

// The finished icon: the canvas above shrunk to size x size with the Lanczos filter.
QImage draw_icon_image(const QString& name, const QColor& color, int size);
