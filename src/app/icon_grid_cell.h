#pragma once
#include <QPixmap>
#include <QWidget>
#include <functional>

class QLabel;

// One cell of an icon grid: the round image above its caption. The image shows the hover image
// while the pointer is over it and runs the command when a mouse button is pressed on it.
// The cell itself is reached with Tab, runs the command on Enter or Space, draws a focus mark
// and carries the caption (line breaks as spaces) as its accessible name.
class IconGridCell : public QWidget {
    Q_OBJECT
public:
    IconGridCell(const QString& caption, const QPixmap& normal, const QPixmap& hover,
                 std::function<void()> command, QWidget* parent = nullptr);

    QLabel* image_label() const { return image_; }
    QLabel* caption_label() const { return caption_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void run_command();

    QLabel* image_;
    QLabel* caption_;
    QPixmap normal_;
    QPixmap hover_;
    std::function<void()> command_;
};
