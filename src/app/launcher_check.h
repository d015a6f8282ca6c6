#pragma once
#include <QList>
#include <functional>

class BrenvoManager;
class Phone;
class QWidget;

// UI thread: checks on a worker that the launcher app is on the phone shown, then calls `then`
// with that phone back on the UI thread; else an "Error" box says why. A hung phone holds no
// window: the widgets of `hold` (the buttons that start such actions) are disabled until the
// answer is in. The launcher's own actions on the Setup and Permissions pages are guarded by it.
void when_launcher_installed(BrenvoManager& m, const QList<QWidget*>& hold, std::function<void(const Phone&)> then);
