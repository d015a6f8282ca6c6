// App icons from the store's web pages, cached on disk and in memory.
#include "ui/page_context.h"
#include "ui/lanczos.h"
#include "apps/app_table_model.h"
#include "apps/apps_page.h"
#include "apps/icon_address.h"
#include "bridge/http_fetch.h"
#include "bridge/package_name.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <chrono>
#include <thread>

namespace {
HttpOptions icon_http_options(const Settings& s)
{
    HttpOptions o;
    o.user_agent = QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");
    o.total_timeout_ms = 10000;
    o.extra_ca_files = s.extra_ca_files;
    return o;
}

QImage decode_image(const QByteArray& bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}
} // namespace

void AppsPage::fetch_icons_background()
{
    m.run_task([this] { _icon_pass(); });
}

QImage AppsPage::cached_icon(const QString& package) const
{
    std::lock_guard lock(icon_cache_mutex_);
    return icon_cache.value(package);
}

QString AppsPage::_icon_file(const QString& package) const
{
    // Only a real package id names a cache file (nothing like "../x" leaves the folder).
    if (!is_valid_package_name(package))
        return QString();
    return QDir(m.icons_dir).filePath(package + QStringLiteral(".png"));
}

void AppsPage::_keep_icon(const QString& package, const QImage& image)
{
    {
        std::lock_guard lock(icon_cache_mutex_);
        icon_cache.insert(package, image);
    }
    m.post([this, package, image] { update_icon_in_tree(package, image); });
}

void AppsPage::_icon_pass()
{
    // Cache phase: files on disk first, no network, no pauses.
    QStringList queue;
    const PhoneSessions::Session phone = m.session();
    for (const AppRecord& app : phone ? phone->installed_apps.get() : QList<AppRecord>()) {
        const QString file = _icon_file(app.package);
        if (file.isEmpty() || !cached_icon(app.package).isNull())
            continue;
        if (!QFileInfo::exists(file)) {
            queue << app.package;
        } else if (const auto image = load_icon_image(file)) {
            _keep_icon(app.package, *image);
        }
    }
    // Network phase: one package after the other, a pause after each.
    for (const QString& package : queue) {
        _fetch_icon(package);
        std::this_thread::sleep_for(std::chrono::milliseconds(m.timings.icon_pause_ms));
    }
}

void AppsPage::_fetch_icon(const QString& package)
{
    {
        std::lock_guard lock(icons_in_flight_mutex_);
        if (icons_in_flight.contains(package))
            return; // another pass is fetching it and will show it
        icons_in_flight.insert(package);
    }
    // A pass that ended meanwhile may have brought the icon already.
    const QString file = _icon_file(package);
    std::optional<QString> path;
    if (cached_icon(package).isNull()) {
        if (QFileInfo::exists(file))
            path = file;
        else if (const auto address = get_icon_from_play_store(package))
            path = download_icon(package, *address);
    }
    if (path) {
        if (const auto image = load_icon_image(*path))
            _keep_icon(package, *image);
    }
    std::lock_guard lock(icons_in_flight_mutex_);
    icons_in_flight.remove(package);
}

std::optional<QString> AppsPage::get_icon_from_play_store(const QString& package_name) const
{
    if (!is_valid_package_name(package_name))
        return std::nullopt;
    QByteArray body;
    const HttpOutcome got = http_get(store_page_url(m.settings.store_site_url, package_name),
                                     icon_http_options(m.settings), &body);
    if (!got.ok)
        return std::nullopt;
    const QString address = find_icon_address(QString::fromUtf8(body), m.settings.store_image_url);
    if (address.isEmpty())
        return std::nullopt;
    return sized_icon_address(address);
}

std::optional<QString> AppsPage::download_icon(const QString& package_name, const QString& icon_url) const
{
    const QString file = _icon_file(package_name);
    if (file.isEmpty())
        return std::nullopt;
    if (QFileInfo::exists(file))
        return file;
    QByteArray body;
    if (!http_get(icon_url, icon_http_options(m.settings), &body).ok)
        return std::nullopt;
    // A body that is no image would keep its app on the placeholder forever: never kept.
    if (decode_image(body).isNull())
        return std::nullopt;
    // Written beside its final name and renamed into place, so two passes never mix two bodies.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(body) != body.size() || !out.commit())
        return std::nullopt;
    return file;
}

std::optional<QImage> AppsPage::load_icon_image(const QString& icon_path)
{
    // The format comes from the content: the ".png" ending says nothing about it.
    QFile f(icon_path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QImage image = decode_image(f.readAll());
    if (image.isNull())
        return std::nullopt;
    const QImage small = lanczos_resize(image, 24, 24);
    if (small.isNull())
        return std::nullopt;
    return small;
}

void AppsPage::update_icon_in_tree(const QString& package_name, const QImage& icon)
{
    app_model->set_icon(package_name, icon);
}
