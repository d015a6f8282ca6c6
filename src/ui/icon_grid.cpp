// Drawn icons and the icon grid of the widget kit.
#include "ui/widget_kit.h"
#include "ui/icon_grid_cell.h"
#include "ui/icon_painter.h"

#include <QGridLayout>
#include <QSet>

namespace {
constexpr const char* kGridHolder = "icon_grid_holder";
constexpr int kGridIconSize = 50;

// The grid layout that holds `frame`'s cells. A frame without a layout gets a grid layout; a frame
// laid out otherwise gets a holder widget with a grid layout at the end of its layout, reused by
// later builds. Null when there is none yet and `create` is false.
QGridLayout* icon_grid_layout(QWidget* frame, bool create)
{
    QLayout* lay = frame->layout();
    if (!lay) {
        if (!create)
            return nullptr;
        auto* grid = new QGridLayout(frame);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        return grid;
    }
    if (auto* grid = qobject_cast<QGridLayout*>(lay))
        return grid;
    auto* holder = frame->findChild<QWidget*>(QString::fromLatin1(kGridHolder), Qt::FindDirectChildrenOnly);
    if (!holder) {
        if (!create)
            return nullptr;
        holder = new QWidget(frame);
        holder->setObjectName(QString::fromLatin1(kGridHolder));
        auto* grid = new QGridLayout(holder);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        lay->addWidget(holder);
        holder->show();
    }
    return qobject_cast<QGridLayout*>(holder->layout());
}
} // namespace

QImage WidgetKit::_draw_icon(const QString& name, const QString& color, int size) const
{
    return icons.now(name, color, size);
}

void WidgetKit::_build_icon_grid(QWidget* grid_frame, const QList<GridItem>& items, int cols)
{
    if (!grid_frame || items.isEmpty())
        return;
    cols = std::max(cols, 1);
    QGridLayout* grid = icon_grid_layout(grid_frame, true);
    for (int i = 0; i < items.size(); ++i) {
        const GridItem& item = items[i];
        // Drawn beside the rest of the page; a cell takes its images when it is first shown.
        const PendingPixmap normal = icons.later(item.icon, item.color, kGridIconSize);
        const PendingPixmap hover = icons.later(item.icon, item.hover_color, kGridIconSize);
        auto* cell = new IconGridCell(item.caption, normal, hover, QSize(kGridIconSize, kGridIconSize), item.command,
                                      grid->parentWidget());
        // Top-aligned so the images of a row line up whatever the captions' line counts.
        grid->addWidget(cell, i / cols, i % cols, Qt::AlignHCenter | Qt::AlignTop);
        cell->show();
        _grid_icons.append({cell, normal, hover});
        // A widget announces its end before its guards are cleared: compare by address.
        QObject::connect(cell, &QObject::destroyed, &lifetime_, [this](QObject* gone) {
            _grid_icons.removeIf([gone](const GridCellIcons& e) {
                return e.cell.isNull() || static_cast<QObject*>(e.cell.data()) == gone;
            });
        });
    }
    icons.start_queued();
}

void WidgetKit::_clear_icon_grid(QWidget* grid_frame)
{
    if (!grid_frame)
        return;
    QGridLayout* grid = icon_grid_layout(grid_frame, false);
    if (!grid)
        return;
    QSet<QWidget*> removed;
    for (int i = grid->count() - 1; i >= 0; --i) {
        auto* cell = qobject_cast<IconGridCell*>(grid->itemAt(i)->widget());
        if (!cell)
            continue;
        grid->removeWidget(cell);
        cell->hide();
        // Later: the press that asked for the rebuild may still be running inside this cell.
        cell->deleteLater();
        removed.insert(cell);
    }
    _grid_icons.removeIf([&](const GridCellIcons& e) { return e.cell.isNull() || removed.contains(e.cell.data()); });
}
