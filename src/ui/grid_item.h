#pragma once
#include "ui/pending_pixmap.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

// A grid item: icon name, caption (may hold "\n"), colour, hover colour, command.
struct GridItem {
    QString icon;
    QString caption;
    QString color;
    QString hover_color;
    std::function<void()> command;
};

// The two images of one icon-grid cell, kept for as long as the cell exists.
struct GridCellIcons {
    QPointer<QWidget> cell;
    PendingPixmap normal;
    PendingPixmap hover;
};
