#pragma once
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

// At most a few APK installs at a time: a phone takes a slot before it installs and gives it back
// when the slot value it got is dropped. Any thread.
class InstallSlots : public std::enable_shared_from_this<InstallSlots> {
public:
    explicit InstallSlots(int count) : free_(count < 1 ? 1 : count) {}

    // Blocks until a slot is free; `on_wait` is called first when none is free at once.
    std::shared_ptr<void> take(const std::function<void()>& on_wait)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (free_ == 0 && on_wait) {
            lock.unlock();
            on_wait();
            lock.lock();
        }
        freed_.wait(lock, [this] { return free_ > 0; });
        --free_;
        return std::shared_ptr<void>(nullptr, [self = shared_from_this()](void*) { self->give_back(); });
    }

    int free_slots() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return free_;
    }

private:
    void give_back()
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++free_;
        }
        freed_.notify_one();
    }

    mutable std::mutex mutex_;
    std::condition_variable freed_;
    int free_;
};
