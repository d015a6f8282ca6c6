#pragma once
#include "ui/operation_start.h"

#include <QList>
#include <functional>

class Bridge;
class PageContext;
class Phone;
class QWidget;

// UI thread: checks on a worker that the launcher app is on the phone shown, then calls `then`
// with that phone back on the UI thread; else an "Error" box says why. A hung phone holds no
// window: the widgets of `hold` (the buttons that start such actions) are disabled until the
// answer is in. The launcher's own actions on the Setup and Permissions pages are guarded by it.
void when_launcher_installed(OperationStart& start, Bridge& bridge, const QList<QWidget*>& hold,
                             std::function<void(const Phone&)> then);
void when_launcher_installed(PageContext& m, const QList<QWidget*>& hold, std::function<void(const Phone&)> then);
// The launcher's own operation: the check above, then `confirm`, then `task` on a worker with the
// phone that was checked.
void on_launcher_phone(OperationStart& start, Bridge& bridge, const QList<QWidget*>& hold, PhoneTask task,
                       const Confirm& confirm = {});
