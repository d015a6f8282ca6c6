/*
 * Finds which versions of a release can be downloaded by reading a web directory listing. The
 * release kind selects both the listing's address and the file name pattern; the page is fetched,
 * decoded strictly, searched for versions, and these are ordered by number rather than as text.
 * The searching and ordering steps touch no network and keep no state. A failed fetch and a page
 * without a match look the same to the callers of the last two functions.
 */
#include "bridge/release_catalog.h"
#include "bridge/http_fetch.h"
#include "bridge/release_names.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>

namespace {
// The version is three runs of ASCII digits; \d would also take other scripts' digits.
const QRegularExpression& pattern(Release release)
{
    // Each pattern is built once, on first use, and has exactly one capture group, the bare
    // version that find_versions reads as group 1.
    static const QRegularExpression firmware(QStringLiteral(R"(brenvo_coinslot_wifi_v([0-9]+\.[0-9]+\.[0-9]+)\.bin)"));
    static const QRegularExpression super_admin(QStringLiteral(R"(superadminmainv([0-9]+\.[0-9]+\.[0-9]+)\.apk)"));
    static const QRegularExpression normal(QStringLiteral(R"(brenvolauncherv([0-9]+\.[0-9]+\.[0-9]+)\.apk)"));
    switch (release) {
    case Release::Firmware:
        return firmware;
    case Release::SuperAdminApk:
        return super_admin;
    case Release::NormalApk:
        break;
    }
    return normal;
}

// Compares two runs of decimal digits as whole numbers of any length.
int compare_numbers(QStringView a, QStringView b)
{
    auto strip = [](QStringView s) {
        qsizetype i = 0;
        // Stops one digit before the end, so "000" becomes "0" and not an empty run.
        while (i + 1 < s.size() && s[i] == QLatin1Char('0'))
            ++i;
        return s.mid(i);
    };
    a = strip(a);
    b = strip(b);
    // Without leading zeros the longer run is the larger number: "10" beats "9". At equal length,
    // character order is number order, and no conversion can overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}
} // namespace

QString listing_url(const Settings& s, Release release)
{
    switch (release) {
    case Release::Firmware:
        return firmware_dir_url(s);
    case Release::SuperAdminApk:
        return apk_dir_url(s);
    case Release::NormalApk:
        break;
    }
    return normal_apk_dir_url(s);
}

QStringList find_versions(const QString& page, Release release)
{
    QStringList out;
    auto it = pattern(release).globalMatch(page);
    while (it.hasNext())
        out << it.next().captured(1);
    return out;
}

int compare_versions(const QString& a, const QString& b)
{
    const QList<QStringView> pa = QStringView(a).split(QLatin1Char('.'));
    const QList<QStringView> pb = QStringView(b).split(QLatin1Char('.'));
    const qsizetype n = std::max(pa.size(), pb.size());
    for (qsizetype i = 0; i < n; ++i) {
        // A missing part counts as zero, so "4.2" equals "4.2.0".
        const QStringView x = i < pa.size() ? pa[i] : QStringView(u"0");
        const QStringView y = i < pb.size() ? pb[i] : QStringView(u"0");
        const int c = compare_numbers(x, y);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

std::optional<QString> newest_version(const QStringList& versions)
{
    if (versions.isEmpty())
        return std::nullopt;
    QString best = versions.first();
    for (const QString& v : versions) {
        // The strict comparison keeps the first of equal versions.
        if (compare_versions(v, best) > 0)
            best = v;
    }
    return best;
}

QStringList versions_newest_first(const QStringList& versions)
{
    QStringList out;
    for (const QString& v : versions) {
        // Texts are compared here, not numbers: "1.02.0" and "1.2.0" both stay, and the stable
        // sort leaves them in page order.
        if (!out.contains(v))
            out << v;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const QString& a, const QString& b) { return compare_versions(a, b) > 0; });
    return out;
}

std::optional<QString> decode_utf8_strict(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end of the body an error, instead of one kept
    // waiting for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> fetch_listing(const QString& url, const Settings& s, const Timings& t)
{
    HttpOptions options;
    options.user_agent = QByteArray(LISTING_USER_AGENT);
    // The look-ups at start-up hold the window back, so the limit covers the whole request.
    options.idle_timeout_ms = t.listing_timeout_ms;
    options.total_timeout_ms = t.listing_timeout_ms;
    options.extra_ca_files = s.extra_ca_files;
    QByteArray body;
    if (!http_get(url, options, &body).ok)
        return std::nullopt;
    return decode_utf8_strict(body);
}

std::optional<QString> fetch_latest_version(Release release, const Settings& s, const Timings& t)
{
    const std::optional<QString> page = fetch_listing(listing_url(s, release), s, t);
    if (!page)
        return std::nullopt;
    return newest_version(find_versions(*page, release));
}

QStringList fetch_all_versions(Release release, const Settings& s, const Timings& t)
{
    const std::optional<QString> page = fetch_listing(listing_url(s, release), s, t);
    if (!page)
        return {};
    return versions_newest_first(find_versions(*page, release));
}
