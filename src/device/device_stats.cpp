/*
 * Turns the text answers of three phone commands into numbers and formats numbers back into card
 * texts. The df and meminfo parsers pick two KiB counts and hand them to one shared conversion;
 * the battery parser fills its struct line by line. An unreadable number travels up as an absent
 * result, at which _fetch_device_stats returns before it posts anything. Nothing is kept between
 * calls.
 */
#include "device/device_stats.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

namespace {
constexpr double kKibPerGib = 1048576.0;

// A whole number the way the phone prints it: optional sign, digits, white space around.
std::optional<qint64> whole_number(const QString& text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

QStringList trimmed_lines(const QString& text)
{
    return text.trimmed().split(QLatin1Char('\n'));
}

QStringList fields(const QString& line)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    // Skipping empty parts keeps the field numbers steady when a line is indented or its columns
    // are padded with several spaces.
    return line.split(space, Qt::SkipEmptyParts);
}

SizeStats sizes(qint64 total_kib, qint64 available_kib)
{
    SizeStats s;
    s.total_gib = static_cast<double>(total_kib) / kKibPerGib;
    s.available_gib = static_cast<double>(available_kib) / kKibPerGib;
    // A total of zero or less leaves the share at 0.0, which avoids dividing by zero. With 1000
    // KiB in total and 250 available the result is 1 - 0.25 = 0.75.
    if (total_kib > 0)
        s.used_fraction = 1.0 - static_cast<double>(available_kib) / static_cast<double>(total_kib);
    return s;
}
} // namespace

std::optional<SizeStats> parse_df(const QString& stdout_text)
{
    const QStringList lines = trimmed_lines(stdout_text);
    if (lines.size() < 2)
        return SizeStats{};
    const QStringList f = fields(lines.at(1));
    if (f.size() < 4)
        return SizeStats{};
    const auto total = whole_number(f.at(1));
    const auto available = whole_number(f.at(3));
    if (!total || !available)
        return std::nullopt;
    return sizes(*total, *available);
}

std::optional<SizeStats> parse_meminfo(const QString& stdout_text)
{
    qint64 total = 0;
    qint64 available = 0;
    for (const QString& line : trimmed_lines(stdout_text)) {
        const bool is_total = line.startsWith(QLatin1String("MemTotal:"));
        const bool is_available = line.startsWith(QLatin1String("MemAvailable:"));
        if (!is_total && !is_available)
            continue;
        const QStringList f = fields(line);
        // "MemTotal: 8000000 kB" splits into three fields, the number being the second. A line
        // present without a number fails the parse, whereas a missing line just leaves its count
        // at 0.
        const auto kib = f.size() >= 2 ? whole_number(f.at(1)) : std::nullopt;
        if (!kib)
            return std::nullopt;
        (is_total ? total : available) = *kib;
    }
    return sizes(total, available);
}

QString battery_status_text(const QString& code)
{
    if (code == QLatin1String("2"))
        return QStringLiteral("Charging");
    if (code == QLatin1String("5"))
        return QStringLiteral("Full");
    return QStringLiteral("Discharging");
}

std::optional<BatteryStats> parse_battery(const QString& stdout_text)
{
    BatteryStats b;
    for (const QString& raw : trimmed_lines(stdout_text)) {
        const QString line = raw.trimmed();
        const QString value = line.mid(line.indexOf(QLatin1Char(':')) + 1);
        if (line.startsWith(QLatin1String("level:"))) {
            const auto level = whole_number(value);
            if (!level)
                return std::nullopt;
            // The clamp makes the narrowing from 64 bits to int lossless; it does not hold the
            // level to 0..100.
            b.level = static_cast<int>(std::clamp<qint64>(*level, -1000000, 1000000));
        } else if (line.startsWith(QLatin1String("status:"))) {
            b.status = battery_status_text(value.trimmed());
        }
    }
    return b;
}

QString gib_text(double gib)
{
    return QString::number(gib, 'f', 1);
}

QString battery_level_text(const BatteryStats& b)
{
    QString text = QStringLiteral("Level:  %1%").arg(b.level);
    if (!b.status.isEmpty())
        text += QStringLiteral("  (%1)").arg(b.status);
    return text;
}

