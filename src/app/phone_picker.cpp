#include "app/phone_picker.h"

#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QWheelEvent>

PhonePicker::PhonePicker(QWidget* parent) : QComboBox(parent)
{
    // The default delegate of a styled combo box paints the list like a menu and ignores the
    // ::item rules, so the entry under the pointer or the keyboard was not highlighted.
    setItemDelegate(new QStyledItemDelegate(this));
}

void PhonePicker::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        showPopup();
        e->accept();
        return;
    default:
        break;
    }
    // QComboBox jumps to the entry a typed letter starts and takes it as chosen.
    if (!e->text().trimmed().isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        showPopup();
        e->accept();
        return;
    }
    QComboBox::keyPressEvent(e);
}

void PhonePicker::wheelEvent(QWheelEvent* e)
{
    e->ignore();
}
