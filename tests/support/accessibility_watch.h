#pragma once
#include <QString>
#include <QStringList>

// Stands in for a screen reader's bridge, which the offscreen platform lacks: while it lives,
// every accessibility update comes to it, and it does what the desktop bridge does with one
// (looks up the object's accessible interface on the UI thread). An update that would crash or
// mislead that bridge is kept as a problem: one raised off the UI thread, one whose object has
// no interface, and one whose object is already being destroyed (the cache would keep an entry
// for it past its end). One watch at a time.
class AccessibilityWatch {
public:
    AccessibilityWatch();
    ~AccessibilityWatch();
    AccessibilityWatch(const AccessibilityWatch&) = delete;
    AccessibilityWatch& operator=(const AccessibilityWatch&) = delete;

    // One line per faulty update: "{event type} for {class} \"{object name}\": {what is wrong}".
    QStringList problems() const;
    // How many updates came at all (a watch that saw none proves nothing).
    int updates() const;
};
