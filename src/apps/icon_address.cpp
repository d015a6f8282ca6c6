#include "apps/icon_address.h"

#include <QRegularExpression>

QString store_page_url(const QString& store_site_url, const QString& package)
{
    return store_site_url + QStringLiteral("/store/apps/details?id=") + package;
}

QString find_icon_address(const QString& page, const QString& store_image_url)
{
    QString host = store_image_url;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    host = QRegularExpression::escape(host);
    // In this order: the image element marked itemprop="image", the first srcset on the image
    // host, the first quoted image-host address ending in "=w<digits>". The first pattern that
    // matches anywhere wins, even when a later one would match earlier in the page.
    const QString patterns[] = {
        QStringLiteral("src=\"(%1/[^\"]+)\"[^>]*itemprop=\"image\"").arg(host),
        QStringLiteral("srcset=\"(%1/[^\"]+)").arg(host),
        QStringLiteral("\"(%1/[^\"]*=w\\d+)\"").arg(host),
    };
    for (const QString& pattern : patterns) {
        const QRegularExpressionMatch match = QRegularExpression(pattern).match(page);
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

QString sized_icon_address(const QString& address)
{
    if (!address.contains(QLatin1Char('=')))
        return address + QStringLiteral("=w48");
    static const QRegularExpression width(QStringLiteral("=w\\d+"));
    static const QRegularExpression side(QStringLiteral("=s\\d+"));
    QString sized = address;
    sized.replace(width, QStringLiteral("=w48"));
    sized.replace(side, QStringLiteral("=s48"));
    return sized;
}
