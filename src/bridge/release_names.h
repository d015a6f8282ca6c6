#pragma once
#include "app/settings.h"
#include <QString>
#include <optional>

inline constexpr const char* FALLBACK_FIRMWARE_VERSION = "2.0.1";
inline constexpr const char* ESPTOOL_VERSION = "4.11.0";

// Listing folders and fixed addresses behind the product site's base address.
QString apk_dir_url(const Settings& s);
QString normal_apk_dir_url(const Settings& s);
QString firmware_dir_url(const Settings& s);
QString donation_url(const Settings& s);
// Platform-tools archive for an operating-system name; empty when there is none.
QString platform_tools_url(const Settings& s, const QString& system);
// Flashing-tool release archive for a platform key ("Windows", "Darwin_arm64", ...); empty when none.
QString esptool_url(const Settings& s, const QString& key);

// File names and addresses of the releases, fixed at start-up from the newest versions found.
struct ReleaseNames {
    QString latest_firmware_version;
    QString firmware_url;
    QString firmware_filename;
    std::optional<QString> latest_apk_version;
    QString apk_url;
    QString apk_filename;
    std::optional<QString> latest_normal_apk_version;
    QString normal_apk_url;
    QString normal_apk_filename;

    static ReleaseNames compute(const Settings& s, const std::optional<QString>& firmware,
                                const std::optional<QString>& super_admin_apk,
                                const std::optional<QString>& normal_apk);
};

// File name of a launcher build of a bare version ("4.2.0").
QString super_admin_apk_filename(const QString& version);
QString normal_apk_filename(const QString& version);
