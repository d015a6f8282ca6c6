// Downloads and the release catalog's look-ups, as operations of the application object.
#include "app/brenvo_manager.h"
#include "bridge/http_fetch.h"
#include "bridge/release_catalog.h"

bool BrenvoManager::download_file(const QString& url, const QString& dest_path, const QString& desc,
                                  const std::function<void(double)>& progress_callback)
{
    Q_UNUSED(desc);
    HttpOptions options;
    options.user_agent = QByteArrayLiteral("Mozilla/5.0");
    options.idle_timeout_ms = timings.download_timeout_ms;
    options.extra_ca_files = settings.extra_ca_files;
    const HttpOutcome outcome = http_download(url, dest_path, options, progress_callback);
    if (!outcome.ok)
        log(QStringLiteral("Download failed: %1").arg(outcome.error), LogLevel::Error);
    return outcome.ok;
}

QString BrenvoManager::get_latest_firmware_version() const
{
    return fetch_latest_version(Release::Firmware, settings, timings)
        .value_or(QString::fromLatin1(FALLBACK_FIRMWARE_VERSION));
}

std::optional<QString> BrenvoManager::get_latest_apk_version() const
{
    return fetch_latest_version(Release::SuperAdminApk, settings, timings);
}

std::optional<QString> BrenvoManager::get_latest_normal_apk_version() const
{
    return fetch_latest_version(Release::NormalApk, settings, timings);
}

QStringList BrenvoManager::get_all_apk_versions() const
{
    return fetch_all_versions(Release::SuperAdminApk, settings, timings);
}

QStringList BrenvoManager::get_all_normal_apk_versions() const
{
    return fetch_all_versions(Release::NormalApk, settings, timings);
}

void BrenvoManager::_fetch_all_versions()
{
    const QStringList sa = get_all_apk_versions();
    const QStringList normal = get_all_normal_apk_versions();
    sa_versions.set(sa);
    normal_versions.set(normal);
    post([this, sa, normal] { _populate_version_menus(sa, normal); });
}
