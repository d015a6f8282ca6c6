#pragma once
// The release catalog: the product site's directory listings, read as plain HTML, and the
// version numbers picked out of the release file names in them.
#include "app/settings.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

enum class Release { Firmware, SuperAdminApk, NormalApk };

inline constexpr const char* LISTING_USER_AGENT = "Mozilla/5.0 (Windows NT 10.0; Win64; x64)";

// The listing page that names the release's files.
QString listing_url(const Settings& s, Release release);

// ---- reading a listing (no network) --------------------------------------------------------

// Every version named by a release file in `page`, in page order, repeats included.
QStringList find_versions(const QString& page, Release release);
// Orders two version texts by their numbers, part by part: <0, 0 or >0.
int compare_versions(const QString& a, const QString& b);
// The newest of `versions`; of equal ones the first. Absent for an empty list.
std::optional<QString> newest_version(const QStringList& versions);
// `versions` without repeated texts, newest first (equal keys keep their page order).
QStringList versions_newest_first(const QStringList& versions);
// The body as UTF-8, or absent when it is not valid UTF-8.
std::optional<QString> decode_utf8_strict(const QByteArray& bytes);

// ---- asking the web site ----------------------------------------------------------------------

// The listing page's text; absent when it cannot be fetched in time, is an HTTP error or is
// not valid UTF-8.
std::optional<QString> fetch_listing(const QString& url, const Settings& s, const Timings& t);
// The newest version on the release's listing; absent on any failure or with no match.
std::optional<QString> fetch_latest_version(Release release, const Settings& s, const Timings& t);
// All versions on the release's listing, newest first; empty on any failure or with no match.
QStringList fetch_all_versions(Release release, const Settings& s, const Timings& t);
