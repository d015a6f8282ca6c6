// Downloads and the release catalog's look-ups.
#include "core/services.h"
#include "bridge/bridge.h"
#include "bridge/http_fetch.h"
#include "bridge/release_catalog.h"
#include "bridge/release_names.h"

// Passes the blocking transfer to http_download and turns its outcome into a bool; the error text
// goes only to the log.
bool Bridge::download_file(const QString& url, const QString& dest_path,
                           const std::function<void(double)>& progress_callback)
{
    HttpOptions options;
    options.user_agent = QByteArrayLiteral("Mozilla/5.0");
    // Only the idle limit is set and total_timeout_ms keeps its 0, so a slow, large download may
    // run for as long as bytes keep arriving.
    options.idle_timeout_ms = s.timings.download_timeout_ms;
    options.extra_ca_files = s.settings.extra_ca_files;
    const HttpOutcome outcome = http_download(url, dest_path, options, progress_callback);
    if (!outcome.ok)
        s.log.add(QStringLiteral("Download failed: %1").arg(outcome.error), LogLevel::Error);
    return outcome.ok;
}

QString Bridge::get_latest_firmware_version() const
{
    // A failed look-up is replaced by the built-in version here, so the caller can't tell it from
    // a fetched one; the two APK look-ups below return an absent value instead.
    return fetch_latest_version(Release::Firmware, s.settings, s.timings)
        .value_or(QString::fromLatin1(FALLBACK_FIRMWARE_VERSION));
}

std::optional<QString> Bridge::get_latest_apk_version() const
{
    return fetch_latest_version(Release::SuperAdminApk, s.settings, s.timings);
}

std::optional<QString> Bridge::get_latest_normal_apk_version() const
{
    return fetch_latest_version(Release::NormalApk, s.settings, s.timings);
}

QStringList Bridge::get_all_apk_versions() const
{
    return fetch_all_versions(Release::SuperAdminApk, s.settings, s.timings);
}

QStringList Bridge::get_all_normal_apk_versions() const
{
    return fetch_all_versions(Release::NormalApk, s.settings, s.timings);
}
