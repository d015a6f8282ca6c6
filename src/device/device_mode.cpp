/*
 * Converts between DeviceMode and its key; the two functions must use the same words, and any text
 * other than the two tested, "unknown" included, reads back as Unknown.
 */
#include "device/device_mode.h"

QString device_mode_key(DeviceMode mode)
{
    switch (mode) {
    case DeviceMode::SuperAdmin:
        return QStringLiteral("superadmin");
    case DeviceMode::Normal:
        return QStringLiteral("normal");
    case DeviceMode::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

DeviceMode device_mode_from_key(const QString& key)
{
    if (key == QLatin1String("superadmin"))
        return DeviceMode::SuperAdmin;
    if (key == QLatin1String("normal"))
        return DeviceMode::Normal;
    return DeviceMode::Unknown;
}
