#pragma once
#include <QString>
#include <QStringList>

// Stands in for a screen reader's bridge, which the offscreen platform lacks. It is a bridge to
// Qt (a static bridge plugin), so every accessibility update comes to it, also the ones Qt keeps
// from an update handler (those whose object has no sound interface). While a watch lives it
// does what the desktop bridge and a reader do with an update, on the UI thread: looks up the
// object's interface, and reads the children of the object and of each one up to its window, by
// index, as a reader that remembers how many there were. Kept as a problem: an update raised off
// the UI thread or for an object of another thread, one whose object has no interface or is
// already being destroyed, and a child that left an interface's list while it still lives under
// its object (the reader's next question by index goes past the end). One watch at a time.
class AccessibilityWatch {
public:
    AccessibilityWatch();
    ~AccessibilityWatch();
    AccessibilityWatch(const AccessibilityWatch&) = delete;
    AccessibilityWatch& operator=(const AccessibilityWatch&) = delete;

    // One line per fault: "{event type} for {class} \"{object name}\": {what is wrong}".
    QStringList problems() const;
    // How many updates came at all (a watch that saw none proves nothing).
    int updates() const;
};
