/*
 * Flips the opacity of a widget's graphics effect on a repeating 250 ms timer until the counted
 * ticks run out, then removes both timer and effect.
 */
#include "ui/blink.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QTimer>
#include <QWidget>

void blink(QWidget* w, int ms)
{
    if (!w)
        return;
    // A running blink stops first, so that two never fight over the effect.
    if (auto* old = w->findChild<QTimer*>(QStringLiteral("blink_timer"), Qt::FindDirectChildrenOnly)) {
        old->stop();
        old->deleteLater();
        w->setGraphicsEffect(nullptr);
    }
    auto* effect = new QGraphicsOpacityEffect(w);
    effect->setOpacity(1.0);
    w->setGraphicsEffect(effect);
    auto* timer = new QTimer(w);
    timer->setObjectName(QStringLiteral("blink_timer"));
    timer->setInterval(250);
    // Whole ticks only: 1500 ms gives 6, so ticks 1 to 5 change the opacity and tick 6 restores
    // the widget. Below 500 ms the first tick already ends the blink without fading.
    const int flips = ms / 250;
    QObject::connect(timer, &QTimer::timeout, w, [w = QPointer<QWidget>(w), timer, flips, n = 0]() mutable {
        if (!w)
            return;
        if (++n >= flips) {
            timer->stop();
            timer->deleteLater();
            w->setGraphicsEffect(nullptr); // deletes the effect
            return;
        }
        if (auto* e = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect()))
            e->setOpacity(n % 2 ? 0.25 : 1.0);
    });
    timer->start();
}
