// The shared widgets of every page: heading, card, action button, big button, icon grid.
#include "ui/widget_kit.h"

#include <QAccessible>
#include "ui/focus_mark.h"
#include "ui/palette.h"

#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLayout>
#include <QStyle>
#include <QVBoxLayout>

QFont ui_font(int points, bool bold)
{
    QFont f(QString::fromLatin1(UI_FONT_FAMILY));
    // Where the family is not installed, this hint steers Qt's font matching to another sans-serif
    // face.
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

QString label_style(const char* color)
{
    return QStringLiteral("color: %1; background: transparent;").arg(QString::fromLatin1(color));
}

QWidget* add_page_column(QHBoxLayout* row, QWidget* parent, int left_gap, int right_gap)
{
    auto* column = new QWidget(parent);
    auto* lay = new QVBoxLayout(column);
    lay->setContentsMargins(left_gap, 0, right_gap, 0);
    lay->setSpacing(0);
    // Spare height stays below the last card; without this the headings and cards would be spread
    // over the column.
    lay->setAlignment(Qt::AlignTop);
    // Each column gets stretch 1, so two of them in a 900 px row take 450 px each, unless the
    // contents of one need more.
    row->addWidget(column, 1);
    return column;
}

QLabel* make_label(QWidget* parent, const QString& text, int points, bool bold, const char* color)
{
    auto* l = new QLabel(text, parent);
    l->setFont(ui_font(points, bold));
    l->setStyleSheet(label_style(color));
    return l;
}

void style_as_card(QFrame* frame)
{
    // Matched by a property rather than the object name, so callers may name their cards; the
    // frames inside the card (labels, rules) keep their own look.
    frame->setProperty("kit_card", true);
    frame->setStyleSheet(QStringLiteral("QFrame[kit_card=\"true\"] { background: %1; border-radius: 10px; }").arg(LIGHT_GRAY));
}

namespace {
// Appends `w` to the parent's layout, first making a vertical one without margins or spacing if
// there is none. The gaps are therefore the only distance between neighbours: a heading (15, 5)
// followed by a card leaves 5 px between them. A layout that is not a box, such as a grid, takes
// the widget but ignores the gaps.
void add_to_parent(QWidget* parent, QWidget* w, int top = 0, int bottom = 0, int side = 0)
{
    if (!parent->layout()) {
        auto* lay = new QVBoxLayout(parent);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
    }
    if (auto* box = qobject_cast<QBoxLayout*>(parent->layout())) {
        if (top)
            box->addSpacing(top);
        // A box layout has no side margin per item, so the widget goes into a row of its own that
        // carries it; `addLayout` hands that row to the box.
        if (side) {
            auto* row = new QHBoxLayout();
            row->setContentsMargins(side, 0, side, 0);
            row->addWidget(w);
            box->addLayout(row);
        } else {
            box->addWidget(w);
        }
        if (bottom)
            box->addSpacing(bottom);
    } else {
        parent->layout()->addWidget(w);
    }
}

// A null `border` gives "border: none;". The text put in for %4 ends with its own semicolon, so
// none follows it in the template. `outline: none` removes the style's own focus rectangle, which
// leaves the 2 px border as the sole focus sign.
QString button_sheet(const char* face, const char* text, const char* hover, int radius, const char* border)
{
    const QString b = border ? QStringLiteral("border: 1px solid %1;").arg(QString::fromLatin1(border))
                             : QStringLiteral("border: none;");
    return QStringLiteral("QPushButton { background: %1; color: %2; border-radius: %3px; %4 padding: 0 12px; outline: none; }"
                          "QPushButton:hover { background: %5; }"
                          "QPushButton[focusMark=\"true\"]:focus { border: 2px solid %6; }"
                          "QPushButton:disabled { color: %7; }")
        .arg(QString::fromLatin1(face), QString::fromLatin1(text), QString::number(radius), b,
             QString::fromLatin1(hover), QString::fromLatin1(ACCENT_HOVER), QString::fromLatin1(TEXT_HINT));
}
} // namespace

void KitButton::focusInEvent(QFocusEvent* e)
{
    set_focus_mark(focus_mark_after(e->reason(), property("focusMark").toBool()));
    QPushButton::focusInEvent(e);
}

void KitButton::mousePressEvent(QMouseEvent* e)
{
    // A click on a button that already has focus brings no focusInEvent, so the mark from an
    // earlier Tab has to be taken off here.
    set_focus_mark(false);
    QPushButton::mousePressEvent(e);
}

// The property stays set when focus leaves; the `:focus` in the style sheet and `hasFocus()` in
// focus_mark_shown hide the mark until then. An unset property reads as false, so a first call
// with false does nothing.
void KitButton::set_focus_mark(bool shown)
{
    if (property("focusMark").toBool() == shown)
        return;
    setProperty("focusMark", shown);
    // Property selectors are matched when the widget is polished.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void WidgetKit::_section_label(QWidget* parent, const QString& text)
{
    // The About page test recognises headings by bold 12 point type, so a change of font here can
    // break it.
    QLabel* l = make_label(parent, text, 12, true, ACCENT_COLOR);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setAccessibleName(text);
    add_to_parent(parent, l, 15, 5);
}

// The card comes back already placed in `parent` but without a layout of its own. The caller sets
// one, or the first heading or card put inside gets the plain vertical one from add_to_parent.
QFrame* WidgetKit::_section_frame(QWidget* parent)
{
    auto* card = new QFrame(parent);
    style_as_card(card);
    add_to_parent(parent, card, 0, 10, 5);
    return card;
}

// Unlike headings and cards, the button is not placed: the caller adds it to a layout.
QPushButton* WidgetKit::_action_btn(QWidget* parent, const QString& text, std::function<void()> command)
{
    auto* b = new KitButton(text, parent);
    b->setFont(ui_font(11));
    b->setFixedHeight(36);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(button_sheet(CARD_BG, TEXT_PRIMARY, BORDER_COLOR, 8, BORDER_COLOR));
    // Calling an empty std::function throws, so without a command nothing is connected. The lambda
    // keeps its own copy of the command, and the connection ends with the button.
    if (command)
        QObject::connect(b, &QPushButton::clicked, b, [command] { command(); });
    return b;
}

QPushButton* WidgetKit::_big_btn(QWidget* parent, const QString& text, std::function<void()> command)
{
    auto* b = new KitButton(text, parent);
    b->setFont(ui_font(13, true));
    b->setFixedHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(button_sheet(ACCENT_COLOR, WHITE, ACCENT_HOVER, 8, nullptr));
    if (command)
        QObject::connect(b, &QPushButton::clicked, b, [command] { command(); });
    return b;
}

void set_accessible_value(QWidget* widget, const QString& text)
{
    // Unchanged text is not announced again, so a value refreshed often does not make a screen
    // reader repeat itself.
    if (widget->accessibleDescription() == text)
        return;
    widget->setAccessibleDescription(text);
    QAccessibleEvent ev(widget, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&ev);
}

// The description is taken from the text the label has now. Later changes must go through
// set_value_text, because a plain setText leaves the old value in the description.
void name_value_label(QLabel* label, const QString& name)
{
    label->setAccessibleName(name);
    set_accessible_value(label, label->text());
}

void set_value_text(QLabel* label, const QString& text)
{
    label->setText(text);
    set_accessible_value(label, text);
}
