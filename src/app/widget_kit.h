#pragma once
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <functional>

#include "app/grid_item.h"

QFont ui_font(int points, bool bold = false);
// Style sheet text for a label in `color` (background transparent).
QString label_style(const char* color);
// A label with the given font and colour, not yet placed.
QLabel* make_label(QWidget* parent, const QString& text, int points, bool bold, const char* color);

// Gives `frame` the card look (LIGHT_GRAY, corner radius 10) used by _section_frame.
void style_as_card(QFrame* frame);

// A push button with a face colour, text colour, hover colour, corner radius and optional border.
class KitButton : public QPushButton {
    Q_OBJECT
public:
    KitButton(const QString& text, QWidget* parent = nullptr) : QPushButton(text, parent) {}
};
