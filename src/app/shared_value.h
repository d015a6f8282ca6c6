#pragma once
#include <mutex>
#include <utility>

// A value that worker tasks replace as a whole and other threads read at any time.
// The last write wins; readers always get a complete copy.
template <typename T>
class SharedValue {
public:
    SharedValue() = default;
    explicit SharedValue(T v) : value_(std::move(v)) {}
    SharedValue(const SharedValue&) = delete;
    SharedValue& operator=(const SharedValue&) = delete;

    T get() const
    {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(T v)
    {
        std::lock_guard lock(mutex_);
        value_ = std::move(v);
    }

private:
    mutable std::mutex mutex_;
    T value_{};
};
