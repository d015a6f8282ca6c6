#pragma once
#include <QString>
#include <optional>

// Sizes read from the phone, in GiB (1 GiB = 1048576 KiB), and the used share between 0 and 1.
struct SizeStats {
    double total_gib = 0.0;
    double available_gib = 0.0;
    double used_fraction = 0.0;
};

struct BatteryStats {
    int level = 0;
    QString status; // "Charging", "Full", "Discharging"; empty when the phone did not say
};

struct DeviceStats {
    SizeStats storage;
    SizeStats memory;
    BatteryStats battery;
};

// Each parser returns nothing when a number it relies on is not a whole number; the caller then
// drops the whole statistics update.

// `df /data`: the second line's 2nd and 4th fields are total and available KiB. Fewer lines or
// fields give zeros.
std::optional<SizeStats> parse_df(const QString& stdout_text);
// `/proc/meminfo`: "MemTotal:" and "MemAvailable:" lines, KiB in the second field.
std::optional<SizeStats> parse_meminfo(const QString& stdout_text);
// `dumpsys battery`: "level:" and "status:" lines.
std::optional<BatteryStats> parse_battery(const QString& stdout_text);
// Battery status code to its text: "2" Charging, "5" Full, anything else Discharging.
QString battery_status_text(const QString& code);

// Texts of the device cards (their colours are the display's, app/phone_display.h).
QString gib_text(double gib);                 // one decimal place, "12.3"
QString battery_level_text(const BatteryStats& b); // "Level:  77%  (Charging)"
