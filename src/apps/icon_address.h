#pragma once
// Finding an app's icon address in the store's detail page (no widgets, no network).
#include <QString>

// "{site}/store/apps/details?id={package}".
QString store_page_url(const QString& store_site_url, const QString& package);
// The icon address of the first of the three page patterns that matches, empty when none does.
QString find_icon_address(const QString& page, const QString& store_image_url);
// The address asking for 48 pixels: "=w<digits>" -> "=w48", "=s<digits>" -> "=s48", no "=": "=w48" appended.
QString sized_icon_address(const QString& address);
