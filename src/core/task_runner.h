#pragma once
#include <QObject>
#include <atomic>
#include <functional>
#include <memory>

// Worker tasks and posting back to the UI thread. Made on the UI thread.
class TaskRunner : public QObject {
    Q_OBJECT
public:
    // Starts `task` on a thread of its own. Exit never waits for it.
    void run(std::function<void()> task);
    // Runs `fn` on the UI thread after `delay_ms`; posts with equal delay keep their order.
    void post(std::function<void()> fn, int delay_ms = 0);
    // Number of worker tasks still running (tests wait for zero before tearing down).
    int running() const { return running_->load(); }

private:
    // Shared with the worker threads so a task that outlives the runner can still count down.
    std::shared_ptr<std::atomic<int>> running_ = std::make_shared<std::atomic<int>>(0);
};
