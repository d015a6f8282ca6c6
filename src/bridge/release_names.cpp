/*
 * Builds the download addresses and file names of the releases and tools from the base addresses
 * in the settings. The folder functions serve both the listing look-up and compute, which joins
 * folder and file name into full addresses. Nothing is fetched or checked here: an address is only
 * text, and the base addresses are expected without a trailing slash because each path begins with
 * one.
 */
#include "bridge/release_names.h"

QString apk_dir_url(const Settings& s)
{
    // The trailing slash is needed: compute appends the file name directly.
    return s.product_site_url + QStringLiteral("/programs/launcher/deviceowner/version4/");
}

QString normal_apk_dir_url(const Settings& s)
{
    return s.product_site_url + QStringLiteral("/programs/launcher/");
}

QString firmware_dir_url(const Settings& s)
{
    return s.product_site_url + QStringLiteral("/programs/firmware/");
}

QString donation_url(const Settings& s)
{
    return s.product_site_url + QStringLiteral("/phonerental/assets/img/qrcodes/gcash.jpg");
}

QString platform_tools_url(const Settings& s, const QString& system)
{
    QString os;
    if (system == QLatin1String("Windows"))
        os = QStringLiteral("windows");
    else if (system == QLatin1String("Darwin"))
        os = QStringLiteral("darwin");
    else if (system == QLatin1String("Linux"))
        os = QStringLiteral("linux");
    else
        return {};
    // "Darwin" gives "platform-tools-latest-darwin.zip". The names are matched exactly, so "linux"
    // in lower case ends in the empty result above.
    return s.platform_tools_site_url + QStringLiteral("/android/repository/platform-tools-latest-%1.zip").arg(os);
}

QString esptool_url(const Settings& s, const QString& key)
{
    QString suffix;
    if (key == QLatin1String("Windows"))
        suffix = QStringLiteral("windows-amd64.zip");
    else if (key == QLatin1String("Darwin_arm64"))
        suffix = QStringLiteral("macos-arm64.tar.gz");
    else if (key == QLatin1String("Darwin_x86_64"))
        suffix = QStringLiteral("macos-amd64.tar.gz");
    else if (key == QLatin1String("Linux"))
        suffix = QStringLiteral("linux-amd64.tar.gz");
    else if (key == QLatin1String("Linux_aarch64"))
        suffix = QStringLiteral("linux-aarch64.tar.gz");
    else if (key == QLatin1String("Linux_armv7"))
        suffix = QStringLiteral("linux-armv7.tar.gz");
    else
        return {};
    const QString v = QString::fromLatin1(ESPTOOL_VERSION);
    // %1 stands twice and both are filled: with 4.11.0 on Windows the path ends in
    // "v4.11.0/esptool-v4.11.0-windows-amd64.zip".
    return s.esptool_site_url
        + QStringLiteral("/espressif/esptool/releases/download/v%1/esptool-v%1-%2").arg(v, suffix);
}

// The name must keep the form that the pattern in release_catalog.cpp recognises, since versions
// found there are turned back into file names here.
QString super_admin_apk_filename(const QString& version)
{
    return QStringLiteral("superadminmainv%1.apk").arg(version);
}

QString normal_apk_filename(const QString& version)
{
    return QStringLiteral("brenvolauncherv%1.apk").arg(version);
}

ReleaseNames ReleaseNames::compute(const Settings& s, const std::optional<QString>& firmware,
                                   const std::optional<QString>& super_admin_apk,
                                   const std::optional<QString>& normal_apk)
{
    ReleaseNames n;
    // Firmware always gets a version, if need be the built-in one; the two app versions stay
    // absent when none was found.
    n.latest_firmware_version = firmware.value_or(QString::fromLatin1(FALLBACK_FIRMWARE_VERSION));
    n.firmware_filename = QStringLiteral("brenvo_coinslot_wifi_v%1.bin").arg(n.latest_firmware_version);
    n.firmware_url = firmware_dir_url(s) + n.firmware_filename;

    n.latest_apk_version = super_admin_apk;
    if (super_admin_apk) {
        n.apk_filename = super_admin_apk_filename(*super_admin_apk);
        n.apk_url = apk_dir_url(s) + n.apk_filename;
    } else {
        // Without a version the unversioned file is used, which lies one folder above the one
        // apk_dir_url names.
        n.apk_filename = QStringLiteral("superadminmain.apk");
        n.apk_url = s.product_site_url + QStringLiteral("/programs/launcher/deviceowner/superadminmain.apk");
    }

    n.latest_normal_apk_version = normal_apk;
    if (normal_apk) {
        // The "::" is required: inside this struct the plain name means the data member, which
        // hides the function.
        n.normal_apk_filename = ::normal_apk_filename(*normal_apk);
        n.normal_apk_url = normal_apk_dir_url(s) + n.normal_apk_filename;
    } else {
        n.normal_apk_filename = QStringLiteral("brenvolauncher.apk");
        n.normal_apk_url = s.product_site_url + QStringLiteral("/programs/launcher/brenvolauncher.apk");
    }
    return n;
}
