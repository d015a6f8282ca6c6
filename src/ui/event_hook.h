#pragma once
#include <QEvent>
#include <QObject>
#include <functional>

// Calls `fn` for every event of `type` that reaches `watched`; the event goes on as usual.
// The hook lives as long as the watched object.
inline void on_event(QObject* watched, QEvent::Type type, std::function<void()> fn)
{
    struct Hook : QObject {
        QEvent::Type type;
        std::function<void()> fn;
        Hook(QObject* parent, QEvent::Type t, std::function<void()> f) : QObject(parent), type(t), fn(std::move(f)) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == type)
                fn();
            return false;
        }
    };
    watched->installEventFilter(new Hook(watched, type, std::move(fn)));
}
