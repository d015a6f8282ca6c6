#pragma once
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <future>

#include "ui/pending_pixmap.h"
#include <vector>

// A fixed-size drawing surface with a background picture and text items. Each text item is
// centred on its point (several lines centred on each other), may wrap at a width, and can be
// shown, hidden and changed through the id it was created with.
class PhoneCanvas : public QWidget {
    Q_OBJECT
public:
    PhoneCanvas(const QSize& size, const QColor& background, QWidget* parent = nullptr);

    // Drawn centred, behind every text item. A null picture leaves the plain background.
    void set_picture(const QPixmap& picture);
    // The same for a picture still being made on another thread: the canvas waits for it (if it
    // is not ready by then) when it first paints or is asked for its picture.
    void set_picture(std::shared_future<QImage> pending, qreal device_pixel_ratio);
    QPixmap picture() const;

    int create_text(QPoint centre, const QString& text, const QFont& font, const QColor& fill, int wrap_width = 0,
                    bool visible = true);
    void set_text(int id, const QString& text);
    void set_visible(int id, bool visible);

    QString text(int id) const;
    bool is_shown(int id) const;
    QPoint position(int id) const;
    QColor fill(int id) const;
    QFont item_font(int id) const;
    // Where the item is drawn now (empty when hidden).
    QRect item_rect(int id) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The texts shown, one a line, as the canvas's accessible description: the canvas draws its
    // texts, so nothing else would tell a screen reader what the phone panel says.
    void update_accessible_text();


private:
    struct Item {
        QPoint centre;
        QString text;
        QFont font;
        QColor fill;
        int wrap_width = 0;
        bool visible = true;
    };
    const Item* find(int id) const;
    Item* find(int id);
    QRect layout_rect(const Item& item) const;
    int flags(const Item& item) const;

    QColor background_;
    PendingPixmap picture_;
    std::vector<Item> items_; // id = index + 1
};
