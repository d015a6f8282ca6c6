#pragma once
#include <QIcon>
#include <QImage>
#include <array>

// The program's own icon: a phone with a coin on the accent-coloured tile. The window shows it
// and the installed package carries the same drawing as the menu icon, one PNG per size.
inline constexpr std::array<int, 7> APP_ICON_SIZES{16, 24, 32, 48, 64, 128, 256};

// The icon at size x size pixels, transparent around the tile. Null image when size < 1.
QImage paint_app_icon(int size);
// Every size of APP_ICON_SIZES in one icon (needs the GUI application).
QIcon app_icon();
