/*
 * Paints a picture and text items on one fixed-size widget and keeps its accessible value in step
 * with the visible texts. Items sit in one vector and are addressed by id through find, so an
 * unknown id changes nothing and reads back as a default value. Setters only store the change and
 * schedule a repaint; paintEvent later draws background, picture and items in creation order.
 * Measuring and drawing share layout_rect and flags, so both wrap the same way.
 */
#include "setup/phone_canvas.h"
#include "ui/widget_kit.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

PhoneCanvas::PhoneCanvas(const QSize& size, const QColor& background, QWidget* parent)
    : QWidget(parent), background_(background)
{
    setFixedSize(size);
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the widget before painting, so paintEvent has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PhoneCanvas::set_picture(const QPixmap& picture)
{
    picture_ = PendingPixmap(picture);
    update();
}

void PhoneCanvas::set_picture(std::shared_future<QImage> pending, qreal device_pixel_ratio)
{
    picture_ = PendingPixmap(std::move(pending), device_pixel_ratio);
    update();
}

QPixmap PhoneCanvas::picture() const
{
    return picture_.get();
}

int PhoneCanvas::create_text(QPoint centre, const QString& text, const QFont& font, const QColor& fill,
                             int wrap_width, bool visible)
{
    items_.push_back({centre, text, font, fill, wrap_width, visible});
    update();
    update_accessible_text();
    // The size after the append is the new id: the first item gets 1, and 0 never names an item.
    // Items are never removed, so ids stay valid.
    return static_cast<int>(items_.size());
}

const PhoneCanvas::Item* PhoneCanvas::find(int id) const
{
    if (id < 1 || id > static_cast<int>(items_.size()))
        return nullptr;
    return &items_[static_cast<size_t>(id - 1)];
}

PhoneCanvas::Item* PhoneCanvas::find(int id)
{
    // as_const selects the const overload; without it this function would call itself forever.
    return const_cast<Item*>(std::as_const(*this).find(id));
}

void PhoneCanvas::set_text(int id, const QString& text)
{
    // An unchanged text costs neither a repaint nor an accessibility update.
    if (Item* item = find(id); item && item->text != text) {
        item->text = text;
        update();
        update_accessible_text();
    }
}

void PhoneCanvas::set_visible(int id, bool visible)
{
    if (Item* item = find(id); item && item->visible != visible) {
        item->visible = visible;
        update();
        update_accessible_text();
    }
}

QString PhoneCanvas::text(int id) const
{
    const Item* item = find(id);
    return item ? item->text : QString();
}

bool PhoneCanvas::is_shown(int id) const
{
    const Item* item = find(id);
    return item && item->visible;
}

QPoint PhoneCanvas::position(int id) const
{
    const Item* item = find(id);
    return item ? item->centre : QPoint();
}

QColor PhoneCanvas::fill(int id) const
{
    const Item* item = find(id);
    return item ? item->fill : QColor();
}

QFont PhoneCanvas::item_font(int id) const
{
    const Item* item = find(id);
    return item ? item->font : QFont();
}

int PhoneCanvas::flags(const Item& item) const
{
    return Qt::AlignHCenter | Qt::AlignTop | (item.wrap_width > 0 ? Qt::TextWordWrap : 0);
}

QRect PhoneCanvas::layout_rect(const Item& item) const
{
    const QFontMetrics fm(item.font);
    const int width = item.wrap_width > 0 ? item.wrap_width : 10000;
    QRect r = fm.boundingRect(QRect(0, 0, width, 10000), flags(item), item.text);
    // Only the measured size matters, as the box is moved onto the item's point: a 41x21 text
    // centred on (100, 50) covers x 80 to 120 and y 40 to 60.
    r.moveCenter(item.centre);
    return r;
}

QRect PhoneCanvas::item_rect(int id) const
{
    const Item* item = find(id);
    if (!item || !item->visible || item->text.isEmpty())
        return {};
    return layout_rect(*item);
}

void PhoneCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), background_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const QPixmap& picture = picture_.get(); !picture.isNull()) {
        // Placement uses logical pixels: a 600x1200 picture with ratio 2 takes 300x600, so on a
        // 320x640 canvas it starts at (10, 20).
        const QSize logical = picture.deviceIndependentSize().toSize();
        const QPoint top_left((width() - logical.width()) / 2, (height() - logical.height()) / 2);
        p.drawPixmap(QRect(top_left, logical), picture);
    }
    for (const Item& item : items_) {
        if (!item.visible || item.text.isEmpty())
            continue;
        p.setFont(item.font);
        p.setPen(item.fill);
        // A little wider than measured so that rounding never pushes a word onto a new line.
        p.drawText(layout_rect(item).adjusted(-2, 0, 2, 0), flags(item), item.text);
    }
}

void PhoneCanvas::update_accessible_text()
{
    QStringList shown;
    for (const Item& item : items_)
        if (item.visible && !item.text.isEmpty())
            shown << item.text;
    set_accessible_value(this, shown.join(QLatin1Char('\n')));
}
