#pragma once
#include <QString>

// How the launcher is (or would be) set up on a phone: as device owner ("Super Admin"), as a
// plain home app ("Normal"), or not known yet (no phone, or its dumps could not be read).
enum class DeviceMode { Unknown, SuperAdmin, Normal };

// The word a recipe file keeps for the mode ("superadmin", "normal", "unknown").
QString device_mode_key(DeviceMode mode);
// The mode a recipe word names; Unknown for any other word.
DeviceMode device_mode_from_key(const QString& key);
