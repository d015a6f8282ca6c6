#include "core/task_runner.h"

#include <QMetaObject>
#include <QTimer>
#include <thread>

void TaskRunner::run(std::function<void()> task)
{
    auto counter = running_;
    counter->fetch_add(1);
    std::thread([counter, task = std::move(task)] {
        try {
            task();
        } catch (...) {
            // A worker task reports through the log; anything it did not catch ends it quietly.
        }
        counter->fetch_sub(1);
    }).detach();
}

void TaskRunner::post(std::function<void()> fn, int delay_ms)
{
    if (delay_ms <= 0) {
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
        return;
    }
    QMetaObject::invokeMethod(
        this, [this, fn = std::move(fn), delay_ms] { QTimer::singleShot(delay_ms, this, fn); },
        Qt::QueuedConnection);
}
