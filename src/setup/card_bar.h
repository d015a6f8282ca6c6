#pragma once
#include <QString>

class QProgressBar;
class QWidget;

// The thin bars of the Device Info cards: 8 px high, rounded, on a light track.
// Values are fractions; the bar shows them limited to 0..1.
QProgressBar* make_card_bar(QWidget* parent, const char* color);
void set_bar_fraction(QProgressBar* bar, double fraction);
double bar_fraction(const QProgressBar* bar);
// The bar's colour; also kept in the bar's "bar_color" property.
void set_bar_color(QProgressBar* bar, const char* color);
// The style sheet of such a rounded bar: `chunk` on `track`.
QString bar_style(const char* track, const char* chunk);
