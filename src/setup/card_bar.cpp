/*
 * Creates the thin card progress bars and converts between fractions and the whole-number steps a
 * QProgressBar holds. Colours go through one style sheet, built by bar_style.
 */
#include "setup/card_bar.h"

#include <QProgressBar>
#include <algorithm>
#include <cmath>

namespace {
// Steps for a full bar, so a fraction is kept to three decimals.
constexpr int kSteps = 1000;
constexpr const char* kTrack = "#E0E0E0";
} // namespace

QProgressBar* make_card_bar(QWidget* parent, const char* color)
{
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, kSteps);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    set_bar_color(bar, color);
    return bar;
}

void set_bar_fraction(QProgressBar* bar, double fraction)
{
    // Must come before the clamp, which lets NaN through. Infinity becomes 0 as well, not a full
    // bar.
    if (!std::isfinite(fraction))
        fraction = 0.0;
    // 0.4567 becomes step 457, which bar_fraction reads back as 0.457; 1.8 is limited to 1000.
    bar->setValue(static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * kSteps)));
}

double bar_fraction(const QProgressBar* bar)
{
    return static_cast<double>(bar->value()) / kSteps;
}

void set_bar_color(QProgressBar* bar, const char* color)
{
    bar->setProperty("bar_color", QString::fromLatin1(color));
    bar->setStyleSheet(bar_style(kTrack, color));
}

QString bar_style(const char* track, const char* chunk)
{
    return QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; }"
                          "QProgressBar::chunk { background: %2; border-radius: 4px; }")
        .arg(QString::fromLatin1(track), QString::fromLatin1(chunk));
}
