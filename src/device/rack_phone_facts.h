#pragma once
#include "device/device_mode.h"

#include <QString>
#include <optional>

// What a list of phones (the rack) shows of one phone before it is provisioned, read once by the
// phone's session.
struct RackPhoneFacts {
    QString model;
    QString release;                       // "14"
    std::optional<int> accounts;           // absent: `dumpsys account` could not be read
    std::optional<bool> launcher_installed;
    DeviceMode accounts_mode = DeviceMode::Unknown; // mode_from_accounts
    QString other_owner;                   // another app that is device owner (empty: none)
};
