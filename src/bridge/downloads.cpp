// Downloads and the release catalog's look-ups, as operations of the application object.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "setup/setup_page.h"
#include "bridge/http_fetch.h"
#include "bridge/release_catalog.h"

bool Bridge::download_file(const QString& url, const QString& dest_path, const QString& desc,
                                  const std::function<void(double)>& progress_callback)
{
    Q_UNUSED(desc);
    HttpOptions options;
    options.user_agent = QByteArrayLiteral("Mozilla/5.0");
    options.idle_timeout_ms = m.timings.download_timeout_ms;
    options.extra_ca_files = m.settings.extra_ca_files;
    const HttpOutcome outcome = http_download(url, dest_path, options, progress_callback);
    if (!outcome.ok)
        m.log(QStringLiteral("Download failed: %1").arg(outcome.error), LogLevel::Error);
    return outcome.ok;
}

QString Bridge::get_latest_firmware_version() const
{
    return fetch_latest_version(Release::Firmware, m.settings, m.timings)
        .value_or(QString::fromLatin1(FALLBACK_FIRMWARE_VERSION));
}

std::optional<QString> Bridge::get_latest_apk_version() const
{
    return fetch_latest_version(Release::SuperAdminApk, m.settings, m.timings);
}

std::optional<QString> Bridge::get_latest_normal_apk_version() const
{
    return fetch_latest_version(Release::NormalApk, m.settings, m.timings);
}

QStringList Bridge::get_all_apk_versions() const
{
    return fetch_all_versions(Release::SuperAdminApk, m.settings, m.timings);
}

QStringList Bridge::get_all_normal_apk_versions() const
{
    return fetch_all_versions(Release::NormalApk, m.settings, m.timings);
}

void Bridge::_fetch_all_versions()
{
    const QStringList sa = get_all_apk_versions();
    const QStringList normal = get_all_normal_apk_versions();
    m.sa_versions.set(sa);
    m.normal_versions.set(normal);
    m.post([this, sa, normal] { m.setup->_populate_version_menus(sa, normal); });
}
