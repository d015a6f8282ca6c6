/*
 * Turns pointer and key input on a grid cell into one command and swaps the image to match the
 * pointer. The image label is a plain QLabel, so the cell watches it through an event filter:
 * enter and leave change the pixmap, a press runs the command. Keys and the focus outline are
 * handled by the cell itself. The image is fetched late, on first show, first hover or first
 * request for the label, and image_taken_ keeps take_image() from setting it again.
 */
#include "ui/icon_grid_cell.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kCellPadding = 12;
constexpr int kCaptionGap = 4;
} // namespace

IconGridCell::IconGridCell(const QString& caption, const PendingPixmap& normal, const PendingPixmap& hover,
                           const QSize& image_size, std::function<void()> command, QWidget* parent)
    : QWidget(parent), normal_(normal), hover_(hover), command_(std::move(command))
{
    setObjectName(QStringLiteral("grid_cell"));
    // Tab only: a mouse click does not give the cell focus, so it brings up no outline.
    setFocusPolicy(Qt::TabFocus);
    QString spoken = caption;
    spoken.replace(QLatin1Char('\n'), QLatin1Char(' '));
    setAccessibleName(spoken);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(kCellPadding, kCellPadding, kCellPadding, kCellPadding);
    lay->setSpacing(0);

    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("grid_icon"));
    image_->setFixedSize(image_size);
    image_->setStyleSheet(QStringLiteral("background: transparent;"));
    image_->setCursor(Qt::PointingHandCursor);
    image_->setAccessibleName(spoken);
    image_->installEventFilter(this);
    lay->addWidget(image_, 0, Qt::AlignHCenter);
    lay->addSpacing(kCaptionGap);

    caption_ = make_label(this, caption, 11, false, TEXT_PRIMARY);
    caption_->setObjectName(QStringLiteral("grid_caption"));
    caption_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lay->addWidget(caption_, 0, Qt::AlignHCenter);
}

bool IconGridCell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == image_) {
        switch (event->type()) {
        case QEvent::Enter:
            // Marks the image as set, so that a later take_image() does not replace the hover
            // image with the normal one.
            image_taken_ = true;
            image_->setPixmap(hover_.get());
            break;
        case QEvent::Leave:
            image_taken_ = true;
            image_->setPixmap(normal_.get());
            break;
        case QEvent::MouseButtonPress:
            run_command();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IconGridCell::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        // Holding the key down presses once.
        if (!e->isAutoRepeat())
            run_command();
        // Repeats are accepted too, so that a held key does not travel on to the parent widget.
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

void IconGridCell::focusInEvent(QFocusEvent* e)
{
    update();
    QWidget::focusInEvent(e);
}

void IconGridCell::focusOutEvent(QFocusEvent* e)
{
    update();
    QWidget::focusOutEvent(e);
}

void IconGridCell::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    if (!hasFocus())
        return;
    // The focus mark: a rounded outline in the cell's padding, clear of image and caption.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(QColor(QString::fromLatin1(ACCENT_COLOR)), 2));
    p.setBrush(Qt::NoBrush);
    // The 2-pixel pen, centred 4 pixels inside the edge, covers the band from 3 to 5 pixels, well
    // within the 12-pixel padding.
    p.drawRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 8, 8);
}

void IconGridCell::showEvent(QShowEvent* e)
{
    take_image();
    QWidget::showEvent(e);
}

void IconGridCell::take_image() const
{
    if (image_taken_)
        return;
    image_taken_ = true;
    image_->setPixmap(normal_.get());
}

QLabel* IconGridCell::image_label() const
{
    // A caller may ask before the cell is first shown; this way the label already carries its
    // image.
    take_image();
    return image_;
}

void IconGridCell::run_command()
{
    if (command_)
        command_();
}
