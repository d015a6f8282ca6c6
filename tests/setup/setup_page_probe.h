#pragma once
// Reading the Setup page the way the operator sees it.
#include "app/brenvo_manager.h"

#include <QLabel>
#include <QMainWindow>
#include <QStringList>
#include <QWidget>
#include <algorithm>

// Shown within the main window (whether or not the window itself is on screen).
inline bool shown(const BrenvoManager* app, const QWidget* w)
{
    return w->isVisibleTo(app->root);
}

// Cells of an icon grid in their order: direct children carrying "grid_index".
inline QList<QWidget*> grid_cells(QWidget* grid_frame)
{
    QList<QWidget*> cells;
    for (QWidget* w : grid_frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->property("grid_index").isValid())
            cells << w;
    std::sort(cells.begin(), cells.end(), [](QWidget* a, QWidget* b) {
        return a->property("grid_index").toInt() < b->property("grid_index").toInt();
    });
    return cells;
}

// Captions of a grid in order, line breaks shown as spaces ("Close App").
inline QStringList grid_captions(QWidget* grid_frame)
{
    QStringList out;
    for (QWidget* cell : grid_cells(grid_frame)) {
        const QLabel* caption = cell->findChild<QLabel*>(QStringLiteral("grid_caption"));
        out << (caption ? caption->text().replace(QLatin1Char('\n'), QLatin1Char(' ')) : QString());
    }
    return out;
}

// Puts the phone state in place and lets the page apply it.
inline void apply_state(BrenvoManager* app, bool connected, bool installed, const QString& mode, bool owner)
{
    app->device_connected = connected;
    app->brenvo_installed = installed;
    app->device_mode.set(mode);
    app->is_device_owner = owner;
    app->_apply_setup_install_state();
}
