/*
 * Builds icon grids in a plain QWidget through the kit of a started application, then checks the
 * layout, the picture on each cell and the kit's _grid_icons list. One application serves the
 * whole run, while init() and cleanup() give each test a new frame and an empty press list. Item
 * commands append their index to a list, so that list tells which cells fired, in what order and
 * how often. Cells removed from a grid are deleted later, so tests that count them flush the
 * deferred deletions first. The last test uses an IconDrawer directly, without a grid.
 */
#include "ui/icon_drawer.h"
#include "ui/icon_grid_cell.h"
#include "ui/icon_painter.h"
#include "ui/palette.h"
#include "support/test_app.h"
#include "ui/widget_kit.h"
#include "setup/setup_page.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {
// Positions matter here: the hover test relies on index 4 being the unknown name, and the 7 in
// make_items() must match the length of this list.
const char* const kIcons[] = {"close", "uninstall", "restore", "home", "no-such-icon", "shield", "reboot"};

// Item i takes icon i % 7, so an eighth item would show the first icon again. The commands keep
// the bare pointer, so the list behind presses must outlive the cells built from these items.
QList<GridItem> make_items(int count, QList<int>* presses)
{
    QList<GridItem> items;
    for (int i = 0; i < count; ++i) {
        // The order is icon name, caption, normal colour, hover colour, command. The caption
        // contains a line break, which the accessible name checked further down does not have.
        items.append({QString::fromLatin1(kIcons[i % 7]), QStringLiteral("Item\n%1").arg(i), QStringLiteral("#2F649C"),
                      QStringLiteral("#F44336"), [presses, i] { presses->append(i); }});
    }
    return items;
}

// QImage comparison treats different formats as different images, so both sides are brought to one
// format before they are compared.
QImage as_argb(const QImage& img)
{
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Reads the pixmap the label holds at this moment rather than grabbing the screen, so it also
// works before the window is exposed.
QImage shown_image(const IconGridCell* cell)
{
    return as_argb(cell->image_label()->pixmap().toImage());
}

// Delivered directly to the widget, so the reaction has finished when this returns and the real
// mouse pointer plays no part. The three points are the local, scene and global positions.
void send_enter(QWidget* w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(w, &e);
}

void send_leave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

// Qt Test finds the private slots by name: initTestCase() runs once, init() and cleanup() run
// around each test, and again for each row of a _data() table.
class IconGridTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cells_fill_rows_data();
    void cells_fill_rows();
    void hover_swaps_only_the_image();
    void press_on_the_image_runs_the_command_once();
    void keys_press_the_cell_data();
    void keys_press_the_cell();
    void tab_reaches_the_cells_and_shows_a_focus_mark();
    void rebuild_leaves_no_stale_cells_data();
    void rebuild_leaves_no_stale_cells();
    void a_cell_may_rebuild_its_own_grid();
    void held_icons_are_drawn_on_demand_and_after_release();

private:
    QList<IconGridCell*> cells_in_layout() const;

    TestApp t;
    // Parent of the grid under test. It is null between tests, because cleanup() destroys it.
    std::unique_ptr<QWidget> frame;
    // Item commands hold a pointer to this member, so it is cleared between tests and its address
    // stays the same.
    QList<int> presses;
};

void IconGridTest::initTestCase()
{
    t.start();
    // The Setup page builds grids of its own; take them out so that only this test's cells count.
    t.app->kit->_clear_icon_grid(t.app->setup->configure_grid);
    t.app->kit->_clear_icon_grid(t.app->setup->adv_grid);
    // Carries out waiting deleteLater() calls now, for all receivers; without an event loop turn
    // they would stay pending.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The tests compare exact sizes and use entries by index. A leftover entry would shift them,
    // so that _grid_icons[0] no longer belonged to the first cell of the test.
    QVERIFY(t.app->kit->_grid_icons.isEmpty());
}

void IconGridTest::init()
{
    frame = std::make_unique<QWidget>();
    frame->resize(600, 400);
    presses.clear();
}

void IconGridTest::cleanup()
{
    // Destroying the frame destroys its child cells at once, and no _clear_icon_grid() call
    // precedes it. The check below therefore demands that the kit drops its entries even when a
    // grid simply disappears with its parent.
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(t.app->kit->_grid_icons.isEmpty());
}

// Goes through the layout instead of the frame's children, because a cell taken out of the layout
// can remain a child until its deferred deletion. The search for the grid is recursive, so it is
// found both as the frame's own layout and nested inside another one. Without a grid the result is
// empty.
QList<IconGridCell*> IconGridTest::cells_in_layout() const
{
    QList<IconGridCell*> out;
    const auto* grid = frame->layout() ? frame->findChild<QGridLayout*>() : nullptr;
    if (!grid)
        return out;
    for (int i = 0; i < grid->count(); ++i)
        if (auto* c = qobject_cast<IconGridCell*>(grid->itemAt(i)->widget()))
            out << c;
    return out;
}

void IconGridTest::cells_fill_rows_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("cols");
    // Cells expected in each row from the top; the last row takes the remainder, as in 5 = 3 + 2.
    QTest::addColumn<QList<int>>("row_sizes");
    QTest::newRow("five in three columns") << 5 << 3 << QList<int>{3, 2};
    QTest::newRow("as many columns as items") << 4 << 4 << QList<int>{4};
    QTest::newRow("seven in two columns") << 7 << 2 << QList<int>{2, 2, 2, 1};
    QTest::newRow("one column") << 3 << 1 << QList<int>{1, 1, 1};
}

void IconGridTest::cells_fill_rows()
{
    QFETCH(int, count);
    QFETCH(int, cols);
    QFETCH(QList<int>, row_sizes);
    t.app->kit->_build_icon_grid(frame.get(), make_items(count, &presses), cols);
    frame->show();
    // The geometry checks below need a window that has been laid out.
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));

    auto* grid = qobject_cast<QGridLayout*>(frame->layout());
    QVERIFY(grid);
    QCOMPARE(grid->count(), count);
    QList<int> sizes;
    QList<int> row_tops;
    for (int i = 0; i < count; ++i) {
        auto* cell = qobject_cast<IconGridCell*>(grid->itemAt(i)->widget());
        QVERIFY(cell);
        QCOMPARE(cell->caption_label()->text(), QStringLiteral("Item\n%1").arg(i));
        // Row and column start at -1, which no placed cell can have, so values left unset would
        // fail the comparison.
        int row = -1, col = -1, rs = 0, cs = 0;
        grid->getItemPosition(i, &row, &col, &rs, &cs);
        // With three columns, item 4 belongs in row 4 / 3 = 1 and column 4 % 3 = 1.
        QCOMPARE(row, i / cols);
        QCOMPARE(col, i % cols);
        // The first cell of a new row opens a counter and sets the reference top for the rest of
        // that row. The check above has fixed the row numbers, so they rise one at a time and the
        // index into sizes stays valid.
        if (row == sizes.size()) {
            sizes << 0;
            row_tops << cell->geometry().top();
        }
        ++sizes[row];
        // On screen too: a row's cells share their top, each row lies below the one before.
        QCOMPARE(cell->geometry().top(), row_tops[row]);
        // Only the image height is required as distance, so this is a lower bound that leaves the
        // caption and spacing free to change.
        if (row > 0)
            QVERIFY(row_tops[row] >= row_tops[row - 1] + cell->image_label()->height());
    }
    QCOMPARE(sizes, row_sizes);
    QCOMPARE(t.app->kit->_grid_icons.size(), count);
}

void IconGridTest::hover_swaps_only_the_image()
{
    t.app->kit->_build_icon_grid(frame.get(), make_items(5, &presses));
    frame->show();
    const QList<IconGridCell*> cells = cells_in_layout();
    QCOMPARE(cells.size(), 5);
    // The fifth item has an unknown icon name: a plain disc that still reacts like the others.
    for (int i : {0, 4}) {
        IconGridCell* cell = cells[i];
        const QImage normal = as_argb(t.app->kit->_draw_icon(QString::fromLatin1(kIcons[i]), QStringLiteral("#2F649C")));
        const QImage hover = as_argb(t.app->kit->_draw_icon(QString::fromLatin1(kIcons[i]), QStringLiteral("#F44336")));
        // If both colours gave the same picture, the comparisons below could not tell a swap from
        // no reaction.
        QVERIFY(normal != hover);
        // Entry i of _grid_icons has to describe cell i of the layout, so both pictures are
        // checked by index before the label is looked at.
        QCOMPARE(t.app->kit->_grid_icons[i].normal.get().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), normal);
        QCOMPARE(t.app->kit->_grid_icons[i].hover.get().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied), hover);

        QLabel* caption = cell->caption_label();
        // Style sheet colours reach the palette when the widget is polished, so polish before
        // reading it, here and again after the hover.
        caption->ensurePolished();
        const QColor caption_colour = caption->palette().color(QPalette::WindowText);
        QCOMPARE(caption_colour, QColor(QString::fromLatin1(TEXT_PRIMARY)));
        const QString caption_sheet = caption->styleSheet();

        QCOMPARE(shown_image(cell), normal);
        // The event goes to the image label, not to the cell around it.
        send_enter(cell->image_label());
        QCOMPARE(shown_image(cell), hover);
        caption->ensurePolished();
        QCOMPARE(caption->palette().color(QPalette::WindowText), caption_colour);
        QCOMPARE(caption->styleSheet(), caption_sheet);
        // The neighbour is untouched.
        QCOMPARE(shown_image(cells[i == 0 ? 1 : 3]),
                 as_argb(t.app->kit->_draw_icon(QString::fromLatin1(kIcons[i == 0 ? 1 : 3]), QStringLiteral("#2F649C"))));
        send_leave(cell->image_label());
        QCOMPARE(shown_image(cell), normal);
    }
    // Entering and leaving must not run a command.
    QVERIFY(presses.isEmpty());
}

void IconGridTest::press_on_the_image_runs_the_command_once()
{
    t.app->kit->_build_icon_grid(frame.get(), make_items(5, &presses));
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    const QList<IconGridCell*> cells = cells_in_layout();
    QCOMPARE(cells[3]->image_label()->cursor().shape(), Qt::PointingHandCursor);

    // A click is a press followed by a release. A command tied to both would leave {3, 3} in the
    // list.
    QTest::mouseClick(cells[3]->image_label(), Qt::LeftButton);
    QCOMPARE(presses, QList<int>{3});
    // The caption and the cell's padding do not react.
    QTest::mouseClick(cells[3]->caption_label(), Qt::LeftButton);
    QTest::mouseClick(cells[3], Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(presses, QList<int>{3});
    // A press without a release, and with the right button, is enough to run the command.
    QTest::mousePress(cells[4]->image_label(), Qt::RightButton);
    // The extra parentheses keep the preprocessor from splitting {3, 4} into two macro arguments
    // at the comma.
    QCOMPARE(presses, (QList<int>{3, 4}));
}

void IconGridTest::keys_press_the_cell_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("presses_expected");
    QTest::newRow("Return") << int(Qt::Key_Return) << true;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
    QTest::newRow("a letter") << int(Qt::Key_A) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
}

// The frame is never shown: the key events are handed to the cell itself, so neither focus nor an
// active window is needed.
void IconGridTest::keys_press_the_cell()
{
    QFETCH(int, key);
    QFETCH(bool, presses_expected);
    t.app->kit->_build_icon_grid(frame.get(), make_items(3, &presses));
    const QList<IconGridCell*> cells = cells_in_layout();
    QTest::keyClick(cells[1], Qt::Key(key));
    QCOMPARE(presses, presses_expected ? QList<int>{1} : QList<int>{});
    // Holding the key down presses once.
    presses.clear();
    // The last argument marks the event as an auto-repeat, which is what a held key produces. Even
    // the keys that normally press the cell must then do nothing.
    QKeyEvent repeat(QEvent::KeyPress, key, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(cells[1], &repeat);
    QVERIFY(presses.isEmpty());
}

void IconGridTest::tab_reaches_the_cells_and_shows_a_focus_mark()
{
    t.app->kit->_build_icon_grid(frame.get(), make_items(5, &presses));
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    // A widget only reports keyboard focus while its window is active, so wait for that before
    // moving the focus.
    frame->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frame.get()));
    const QList<IconGridCell*> cells = cells_in_layout();

    // The line break in the caption has become a space in the name given to assistive tools.
    QCOMPARE(cells[2]->accessibleName(), QStringLiteral("Item 2"));
    QVERIFY(cells[0]->focusPolicy() & Qt::TabFocus);

    // Focus is put on the second cell first, because the first cell may already have it once the
    // window opens, and both grabs would then look alike.
    cells[1]->setFocus(Qt::TabFocusReason);
    const QImage unfocused = cells[0]->grab().toImage();
    cells[0]->setFocus(Qt::TabFocusReason);
    QVERIFY(cells[0]->hasFocus());
    const QImage focused = cells[0]->grab().toImage();
    QVERIFY(focused != unfocused);
    // The mark is in the accent colour, in the padding around the image.
    const QColor accent(QString::fromLatin1(ACCENT_COLOR));
    bool accent_seen = false;
    for (int x = 0; x < focused.width() && !accent_seen; ++x)
        accent_seen = focused.pixelColor(x, focused.height() / 2) == accent;
    QVERIFY(accent_seen);

    // One Tab must lead straight to the next cell, so no widget inside a cell may stop the focus
    // on the way.
    QTest::keyClick(cells[0], Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), cells[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(presses, QList<int>{1});
}

void IconGridTest::rebuild_leaves_no_stale_cells_data()
{
    QTest::addColumn<bool>("frame_has_layout");
    QTest::newRow("bare frame") << false;
    QTest::newRow("frame with a layout of its own") << true;
}

// Clears a grid and builds a smaller one in the same frame, then checks twice: before the deferred
// deletions have run, and after them.
void IconGridTest::rebuild_leaves_no_stale_cells()
{
    QFETCH(bool, frame_has_layout);
    QLabel* other = nullptr;
    if (frame_has_layout) {
        auto* lay = new QVBoxLayout(frame.get());
        other = new QLabel(QStringLiteral("heading"), frame.get());
        lay->addWidget(other);
    }
    frame->show();
    t.app->kit->_build_icon_grid(frame.get(), make_items(5, &presses));
    QCOMPARE(cells_in_layout().size(), 5);

    t.app->kit->_clear_icon_grid(frame.get());
    // The new cells report to a list of their own, so a press that still reached an old command
    // would show up in presses.
    QList<int> second;
    t.app->kit->_build_icon_grid(frame.get(), make_items(2, &second), 3);
    // At once: the layout holds the new cells only, and only their images are kept.
    const QList<IconGridCell*> now = cells_in_layout();
    QCOMPARE(now.size(), 2);
    QCOMPARE(t.app->kit->_grid_icons.size(), 2);
    QCOMPARE(t.app->kit->_grid_icons[0].cell.data(), now[0]);
    QCOMPARE(t.app->kit->_grid_icons[1].cell.data(), now[1]);
    auto* grid = frame->findChild<QGridLayout*>();
    int row = -1, col = -1, rs = 0, cs = 0;
    // The second of two cells in three columns stays in row 0, column 1. A grid that still counted
    // the five old cells would place it elsewhere.
    grid->getItemPosition(grid->indexOf(now[1]), &row, &col, &rs, &cs);
    QCOMPARE(QPoint(col, row), QPoint(1, 0));

    // After the event loop has run: the old cells are gone for good.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // This search covers all descendants, so an old cell that had left the layout but was still
    // alive would be counted too.
    QCOMPARE(frame->findChildren<IconGridCell*>().size(), 2);
    // The frame was already visible when these cells were made, and a child added to a visible
    // parent stays hidden until it is shown.
    for (IconGridCell* c : frame->findChildren<IconGridCell*>())
        QVERIFY(c->isVisible());
    if (other)
        QCOMPARE(other->parentWidget(), frame.get()); // the caller's own widgets stay
    QTest::mouseClick(now[0]->image_label(), Qt::LeftButton);
    QCOMPARE(second, QList<int>{0});
    QVERIFY(presses.isEmpty());
}

// The command runs inside the mouse handling of the very cell it removes. That cell and its label
// must survive until the handler returns, and the click still has its release to deliver to the
// old label.
void IconGridTest::a_cell_may_rebuild_its_own_grid()
{
    QList<GridItem> items = make_items(3, &presses);
    int rebuilds = 0;
    items[0].command = [&] {
        ++rebuilds;
        t.app->kit->_clear_icon_grid(frame.get());
        // Four cells replace three, so the final count tells the new grid from the old one.
        t.app->kit->_build_icon_grid(frame.get(), make_items(4, &presses));
    };
    t.app->kit->_build_icon_grid(frame.get(), items);
    frame->show();
    QTest::mouseClick(cells_in_layout()[0]->image_label(), Qt::LeftButton);
    QCOMPARE(rebuilds, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(frame->findChildren<IconGridCell*>().size(), 4);
    QCOMPARE(t.app->kit->_grid_icons.size(), 4);
}

// While the window is put up the drawer only queues; a picture needed before release is drawn by
// whoever needs it (no wait on a thread that never started), the rest on release, all alike.
void IconGridTest::held_icons_are_drawn_on_demand_and_after_release()
{
    IconDrawer drawer;
    drawer.hold();
    const PendingPixmap asked = drawer.later(QStringLiteral("shield"), QStringLiteral("#2F649C"), 50);
    const PendingPixmap queued = drawer.later(QStringLiteral("reboot"), QStringLiteral("#F44336"), 50);
    // Repeats the first request, so two handles ask for the same picture.
    const PendingPixmap again = drawer.later(QStringLiteral("shield"), QStringLiteral("#2F649C"), 50);
    // QColor reads a bare RGB number as opaque, so 0x2F649C is the same colour as the string in
    // the request. The direct drawing serves as the reference.
    QCOMPARE(as_argb(asked.get().toImage()), as_argb(draw_icon_image(QStringLiteral("shield"), QColor(0x2F649C), 50)));
    QCOMPARE(as_argb(again.get().toImage()), as_argb(asked.get().toImage()));
    drawer.release();
    // This picture was not asked for while the drawer was held, so it takes the other route and
    // must still match a direct drawing.
    QCOMPARE(as_argb(queued.get().toImage()), as_argb(draw_icon_image(QStringLiteral("reboot"), QColor(0xF44336), 50)));
    QCOMPARE(as_argb(drawer.now(QStringLiteral("reboot"), QStringLiteral("#F44336"), 50)), as_argb(queued.get().toImage()));
}

QTEST_MAIN(IconGridTest)
#include "test_icon_grid.moc"
