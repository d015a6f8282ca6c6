// Writes the application icon as the freedesktop icon theme lays it out:
//   write_icons OUT_DIR NAME  ->  OUT_DIR/hicolor/{N}x{N}/apps/NAME.png for every size.
// Build-time helper of the package; the same drawing is the window's icon.
#include "app/app_icon.h"

#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_icons OUT_DIR NAME\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    for (int size : APP_ICON_SIZES) {
        const QString dir = QDir(out).filePath(QStringLiteral("hicolor/%1x%1/apps").arg(size));
        const QString file = QDir(dir).filePath(name + QStringLiteral(".png"));
        if (!QDir().mkpath(dir) || !paint_app_icon(size).save(file, "PNG")) {
            std::fprintf(stderr, "write_icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
