#pragma once
#include "app/shared_value.h"

#include <QMap>
#include <QString>
#include <atomic>

// What was read from the phone worked with, written by the device poll and its reads (worker
// tasks) and read from any thread. Everything here goes when the phone leaves or another one is
// chosen.
struct PhoneFacts {
    std::atomic<bool> device_connected{false};
    std::atomic<bool> is_device_owner{false};
    std::atomic<bool> brenvo_installed{false};
    SharedValue<QString> current_device;
    SharedValue<QString> brenvo_flavor;
    SharedValue<QString> device_mode{QStringLiteral("unknown")};
    SharedValue<QMap<QString, QString>> device_info;
};
