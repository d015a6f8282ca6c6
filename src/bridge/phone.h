#pragma once
#include <QString>
#include <atomic>
#include <memory>
#include <stdexcept>

// The phone an operation works with. It is taken once, on the UI thread, when the operation
// starts, and handed down to every command the operation sends; nothing halfway through asks
// which phone is current. Copies share one "stopped" mark: once any step of the operation has
// found the phone gone, every later command of that operation refuses without running.
class Phone {
public:
    Phone() = default;
    explicit Phone(QString serial)
        : serial_(std::move(serial)), stopped_(std::make_shared<std::atomic<bool>>(false)) {}

    const QString& serial() const { return serial_; }
    bool valid() const { return !serial_.isEmpty(); }
    bool stopped() const { return stopped_ && stopped_->load(); }
    // Marks the operation stopped; true only for the call that marked it first, so that the
    // line saying why is written once.
    bool mark_stopped() const { return stopped_ && !stopped_->exchange(true); }

private:
    QString serial_;
    std::shared_ptr<std::atomic<bool>> stopped_;
};

// The phone an operation holds has left (unplugged, swapped for another, turned offline). The
// runner has already logged "Stopped: phone {serial} was disconnected"; callers report the work
// left undone as failed and log nothing more about it.
class PhoneGone : public std::runtime_error {
public:
    explicit PhoneGone(const QString& serial)
        : std::runtime_error(QStringLiteral("phone %1 was disconnected").arg(serial).toStdString()) {}
};
