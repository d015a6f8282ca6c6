#pragma once
#include <QFrame>
#include <functional>

class QLabel;

// One page button of the navigation bar: a 100x64 block with a glyph above a caption.
// It reacts to the pointer like the page buttons always did, and also takes keyboard focus
// (Tab, then Enter or Space). Screen readers meet it as a page tab named after its page, marked
// selected while its page shows, with a press action (nav_button_accessible.cpp).
class NavButton : public QFrame {
    Q_OBJECT
public:
    NavButton(const QString& page, const QString& glyph, QWidget* parent = nullptr);

    QString page() const { return page_; }
    QLabel* caption_label() const { return caption_; }
    QString block_color() const { return block_color_; }

    // Called by the window whenever the shown page changes.
    void set_active(bool active);
    bool is_active() const { return active_; }
    // The underline that shows keyboard focus; only focus reached with Tab or Backtab draws it.
    bool focus_mark_shown() const { return hasFocus() && focus_mark_; }
    std::function<void(const QString&)> on_pressed;
    // Shows the page, as a click does.
    void press();

protected:
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void paint(const char* block, const char* text);
    void refresh_style();

    QString page_;
    QLabel* glyph_;
    QLabel* caption_;
    QString block_color_;
    QString text_color_;
    bool active_ = false;
    bool focus_mark_ = false;
};
