#pragma once
// Reading the Setup page the way the operator sees it.
#include "app/brenvo_manager.h"
#include "setup/setup_page.h"
#include "support/test_app.h"

#include <QGridLayout>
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

// Cells of an icon grid in their order (row by row): the widgets named "grid_cell" that its grid
// layout holds now. Cells taken out by a rebuild are no longer in the layout.
inline QList<QWidget*> grid_cells(QWidget* grid_frame)
{
    QList<std::pair<std::pair<int, int>, QWidget*>> found;
    for (QGridLayout* grid : grid_frame->findChildren<QGridLayout*>()) {
        for (int i = 0; i < grid->count(); ++i) {
            QWidget* w = grid->itemAt(i)->widget();
            if (!w || w->objectName() != QLatin1String("grid_cell"))
                continue;
            int row = 0, col = 0, rs = 0, cs = 0;
            grid->getItemPosition(i, &row, &col, &rs, &cs);
            found.append({{row, col}, w});
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<QWidget*> cells;
    for (const auto& f : found)
        cells << f.second;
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
    if (!connected) {
        drop_phone(*app);
    } else {
        // The phone a rig connected, else one taken up here.
        const PhoneSessions::Session current = app->session();
        PhoneSession& phone = current ? *current : use_phone(*app, QStringLiteral("SIM0001"));
        phone.brenvo_installed = installed;
        phone.device_mode.set(device_mode_from_key(mode));
        phone.is_device_owner = owner;
    }
    app->setup->_apply_setup_install_state();
}
