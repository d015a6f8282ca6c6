/*
 * Keeps a navigation tab's look in a few fields and rebuilds the whole style sheet from them
 * whenever one changes. Hover and set_active choose the block colour, while focus events decide
 * the underline. Clicks and keys both end in press(), which only reports the page through
 * on_pressed; the tab turns active when set_active is called.
 */
#include "app/nav_button.h"
#include "ui/focus_mark.h"
#include "app/nav_button_accessible.h"
#include "ui/palette.h"
#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

NavButton::NavButton(const QString& page, const QString& glyph, QWidget* parent)
    : QFrame(parent), page_(page)
{
    // Before the accessible name: setting it makes the interface the cache keeps, which for the
    // first button ("Setup") was then a plain widget's instead of a page tab's.
    install_nav_button_accessible();
    setObjectName(QStringLiteral("navButton_%1").arg(page));
    setFixedSize(100, 64);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(page);
    setAccessibleDescription(QStringLiteral("Show the %1 page").arg(page));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 8, 0, 6);
    lay->setSpacing(0);
    glyph_ = new QLabel(glyph, this);
    glyph_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont gf(QString::fromLatin1(UI_FONT_FAMILY));
    gf.setPointSize(22);
    glyph_->setFont(gf);
    caption_ = new QLabel(page, this);
    caption_->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont cf(QString::fromLatin1(UI_FONT_FAMILY));
    cf.setPointSize(11);
    caption_->setFont(cf);
    lay->addWidget(glyph_, 1);
    lay->addWidget(caption_, 0);
    // Fills both colours, which start empty, so later refreshes that change only the block colour
    // still give a complete rule.
    paint(NAV_TAB_INACTIVE, NAV_TEXT);
}

void NavButton::paint(const char* block, const char* text)
{
    block_color_ = QString::fromLatin1(block);
    text_color_ = QString::fromLatin1(text);
    refresh_style();
}

void NavButton::refresh_style()
{
    // The focus mark is an inner underline so the block keeps its size and colours.
    const QString focus = focus_mark_shown() ? QStringLiteral("border-bottom: 3px solid %1;").arg(NAV_TEXT_ACTIVE)
                                     : QStringLiteral("border: none;");
    setStyleSheet(QStringLiteral("NavButton { background: %1; %2 } QLabel { color: %3; background: transparent; border: none; }")
                      .arg(block_color_, focus, text_color_));
}

void NavButton::set_active(bool active)
{
    const bool changed = active != active_;
    active_ = active;
    if (active)
        paint(NAV_TAB_ACTIVE, NAV_TEXT_ACTIVE);
    else
        paint(NAV_TAB_INACTIVE, NAV_TEXT);
    // The event's state names the bits that changed, not their new values, so selected is set for
    // deselecting too. The real value comes from the accessible state(), which reads active_, so
    // active_ must be assigned first.
    if (changed && QAccessible::isActive()) {
        QAccessible::State selected;
        selected.selected = true;
        QAccessibleStateChangeEvent event(this, selected);
        QAccessible::updateAccessibility(&event);
    }
}

void NavButton::press()
{
    if (on_pressed)
        on_pressed(page_);
}

void NavButton::enterEvent(QEnterEvent* e)
{
    if (!active_) {
        block_color_ = QString::fromLatin1(NAV_TAB_HOVER);
        refresh_style();
    }
    QFrame::enterEvent(e);
}

void NavButton::leaveEvent(QEvent* e)
{
    // Chosen from active_ now, since a click may have made the tab active while the pointer was
    // over it.
    block_color_ = QString::fromLatin1(active_ ? NAV_TAB_ACTIVE : NAV_TAB_INACTIVE);
    refresh_style();
    QFrame::leaveEvent(e);
}

void NavButton::mousePressEvent(QMouseEvent* e)
{
    // A tab that already has focus gets no focusInEvent from a click, so the mark is cleared here.
    focus_mark_ = false;
    refresh_style();
    press();
    QFrame::mousePressEvent(e);
}

void NavButton::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        press();
        e->accept();
        return;
    }
    QFrame::keyPressEvent(e);
}

void NavButton::focusInEvent(QFocusEvent* e)
{
    focus_mark_ = focus_mark_after(e->reason(), focus_mark_);
    refresh_style();
    QFrame::focusInEvent(e);
}

void NavButton::focusOutEvent(QFocusEvent* e)
{
    // focus_mark_ keeps its value for the next focus_mark_after call; the underline goes because
    // hasFocus() is already false here.
    refresh_style();
    QFrame::focusOutEvent(e);
}
