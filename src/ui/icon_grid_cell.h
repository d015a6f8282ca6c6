#pragma once
#include "ui/pending_pixmap.h"

#include <QWidget>
#include <functional>

class QLabel;

// One cell of an icon grid: the round image above its caption. The image shows the hover image
// while the pointer is over it and runs the command when a mouse button is pressed on it.
// The cell itself is reached with Tab, runs the command on Enter or Space, draws a focus mark
// and carries the caption (line breaks as spaces) as its accessible name. The images may still be
// being drawn when the cell is made: the cell waits for them when it is first shown.
class IconGridCell : public QWidget {
    Q_OBJECT
public:
    IconGridCell(const QString& caption, const PendingPixmap& normal, const PendingPixmap& hover,
                 const QSize& image_size, std::function<void()> command, QWidget* parent = nullptr);

    QLabel* image_label() const;
    QLabel* caption_label() const { return caption_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void run_command();
    // Puts the normal image on the image label, once.
    void take_image() const;

    QLabel* image_;
    QLabel* caption_;
    PendingPixmap normal_;
    PendingPixmap hover_;
    mutable bool image_taken_ = false;
    std::function<void()> command_;
};
