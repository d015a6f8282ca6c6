#pragma once
#include <QComboBox>

// The navigation bar's phone picker. Choosing a phone reads the whole phone again, so nothing
// but a deliberate choice may switch it: on the closed picker the arrow keys, Page Up/Down,
// Home/End, typed letters and the wheel open the list (or do nothing) instead of stepping to the
// next phone; in the open list the arrows move the highlight and Enter or a click chooses.
class PhonePicker : public QComboBox {
    Q_OBJECT
public:
    explicit PhonePicker(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
};
