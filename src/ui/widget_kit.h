#pragma once
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <functional>

#include "ui/grid_item.h"
#include "ui/icon_drawer.h"
#include <QList>
#include <QObject>

QFont ui_font(int points, bool bold = false);
// Style sheet text for a label in `color` (background transparent).
QString label_style(const char* color);
// A label with the given font and colour, not yet placed.
QLabel* make_label(QWidget* parent, const QString& text, int points, bool bold, const char* color);

// A label that shows a changing value or result: assistive technology announces it by `name`
// ("App count") and reads the value shown as its description. Sets the value too.
void name_value_label(QLabel* label, const QString& name);
// Shows `text` in such a label and keeps its accessible description the same.
void set_value_text(QLabel* label, const QString& text);
// The accessible description of any widget, with the change announced.
void set_accessible_value(QWidget* widget, const QString& text);

// Gives `frame` the card look (LIGHT_GRAY, corner radius 10) used by _section_frame.
void style_as_card(QFrame* frame);

// One of a page's columns, placed in `row` with an equal share of its width: headings and cards
// stacked from the top, `left_gap` and `right_gap` pixels kept free beside them.
QWidget* add_page_column(QHBoxLayout* row, QWidget* parent, int left_gap = 0, int right_gap = 0);

// A push button with a face colour, text colour, hover colour, corner radius and optional border.
// Its focus mark (a 2 px border) shows only when focus came with Tab or Backtab: a click leaves
// the plain look. The style sheet draws it from the "focusMark" property.
class KitButton : public QPushButton {
    Q_OBJECT
public:
    KitButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {}
    bool focus_mark_shown() const { return hasFocus() && property("focusMark").toBool(); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void set_focus_mark(bool shown);
};

// The kit every page builds with: section heading, card, action button, big button, drawn icons
// and the icon grid. It remembers the images of every grid cell it made (the tests read them).
class WidgetKit {
public:
    void _section_label(QWidget* parent, const QString& text);
    QFrame* _section_frame(QWidget* parent);
    QPushButton* _action_btn(QWidget* parent, const QString& text, std::function<void()> command);
    QPushButton* _big_btn(QWidget* parent, const QString& text, std::function<void()> command);
    // A disc in `color` with the white glyph of `name`, size x size pixels (plain disc for unknown names).
    // Each name, colour and size is drawn once; later calls get the same image.
    QImage _draw_icon(const QString& name, const QString& color, int size = 50) const;
    // Places one cell per item in `grid_frame`: row i / cols, column i % cols.
    void _build_icon_grid(QWidget* grid_frame, const QList<GridItem>& items, int cols = 3);
    // Takes the cells of a grid built by _build_icon_grid out of `grid_frame` before a rebuild.
    void _clear_icon_grid(QWidget* grid_frame);
    // The two images of every grid cell that exists, in build order.
    QList<GridCellIcons> _grid_icons;
    // Draws the icons (the grids repeat a handful of them on every rebuild). The grids' icons are
    // drawn on a thread of their own, held back while the window is being put up.
    mutable IconDrawer icons;

private:
    // Context of the kit's own connections: they end with the kit.
    QObject lifetime_;
};
