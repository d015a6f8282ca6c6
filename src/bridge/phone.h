#pragma once
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <stdexcept>

// The phone an operation works with. It is taken once, on the UI thread, when the operation
// starts, and handed down to every command the operation sends; nothing halfway through asks
// which phone is current. Copies share one "stopped" mark: once any step of the operation has
// found the phone gone, every later command of that operation refuses without running.
//
// A phone is named by the name the program knows its listed entry by (phone_name below): adb's
// serial, or "{serial} #{transport id}" for an entry whose serial another listed entry reports
// too. adb refuses every "-s {serial}" for such a serial ("more than one device"), so those
// phones are addressed by their connection ("-t {transport id}", adb since 2017).
class Phone {
public:
    Phone() = default;
    explicit Phone(QString name)
        : serial_(std::move(name)), stopped_(std::make_shared<std::atomic<bool>>(false))
    {
        const qsizetype hash = serial_.lastIndexOf(QLatin1String(" #"));
        bool number = false;
        if (hash > 0)
            (void)serial_.mid(hash + 2).toULongLong(&number);
        if (number) {
            transport_id_ = serial_.mid(hash + 2);
            adb_serial_ = serial_.left(hash);
        } else {
            adb_serial_ = serial_;
        }
    }

    // The name the program knows the phone by (logs, claims, the phone worked with).
    const QString& serial() const { return serial_; }
    // The serial adb lists, shared or not.
    const QString& adb_serial() const { return adb_serial_; }
    // Set only for a phone whose serial is shared.
    const QString& transport_id() const { return transport_id_; }
    // The global option that names this phone to adb.
    QStringList selector() const
    {
        return transport_id_.isEmpty() ? QStringList{QStringLiteral("-s"), adb_serial_}
                                       : QStringList{QStringLiteral("-t"), transport_id_};
    }
    bool valid() const { return !serial_.isEmpty(); }
    bool stopped() const { return stopped_ && stopped_->load(); }
    // Marks the operation stopped; true only for the call that marked it first, so that the
    // line saying why is written once.
    bool mark_stopped() const { return stopped_ && !stopped_->exchange(true); }

private:
    QString serial_;
    QString adb_serial_;
    QString transport_id_;
    std::shared_ptr<std::atomic<bool>> stopped_;
};

// The phone an operation holds has left (unplugged, swapped for another, turned offline). The
// runner has already logged "Stopped: phone {serial} was disconnected"; callers report the work
// left undone as failed and log nothing more about it.
// The name of a listed entry: its serial, or with `shared` (another listed entry reports the same
// serial) "{serial} #{transport_id}". A changed transport id (the phone plugged in again) is then
// another name, as another serial is.
inline QString phone_name(const QString& serial, const QString& transport_id, bool shared)
{
    return shared && !transport_id.isEmpty() ? QStringLiteral("%1 #%2").arg(serial, transport_id) : serial;
}

class PhoneGone : public std::runtime_error {
public:
    explicit PhoneGone(const QString& serial)
        : std::runtime_error(QStringLiteral("phone %1 was disconnected").arg(serial).toStdString()) {}
};
