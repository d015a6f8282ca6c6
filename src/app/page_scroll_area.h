#pragma once
#include <QScrollArea>
#include <QScrollBar>

// A page's scroll area. While its vertical bar hides, the bar's place stays free, so the page keeps
// its width and nothing on it moves sideways when the bar comes or goes.
class PageScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

    void show_vertical_bar(bool shown)
    {
        setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        setViewportMargins(0, 0, shown ? 0 : verticalScrollBar()->sizeHint().width(), 0);
    }
};

// Shows or hides the vertical bar of `area`, keeping its place on a page's scroll area.
inline void show_vertical_bar(QScrollArea* area, bool shown)
{
    if (auto* page_area = dynamic_cast<PageScrollArea*>(area))
        page_area->show_vertical_bar(shown);
    else
        area->setVerticalScrollBarPolicy(shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}
