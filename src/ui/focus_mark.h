#pragma once
#include <Qt>

// Whether a button shows its focus mark after taking focus for `reason`, given whether it showed
// one before. Keyboard users moving with Tab or Backtab see where they are; a mouse click (or focus
// set by the program) leaves the plain look; the window or a popup giving focus back keeps the
// mark as it was.
inline bool focus_mark_after(Qt::FocusReason reason, bool shown_before)
{
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
        return true;
    case Qt::ActiveWindowFocusReason:
    case Qt::PopupFocusReason:
        return shown_before;
    default:
        return false;
    }
}
