// A bounded fuzz run of every parser of phone and tool output: a few thousand seeded mutations
// of the recorded outputs each parser reads. A crash, a hang or a sanitizer report fails it;
// the seeds are fixed, so a failing target fails the same way on every run.
#include "fuzz_mutator.h"
#include "support/fixture_text.h"
#include "bridge/package_answers.h"
#include "device/device_facts.h"
#include "device/device_listing.h"
#include "device/device_stats.h"
#include "device/install_state.h"
#include "setup/provisioning_rules.h"

#include <QMap>
#include <QTest>
#include <functional>

namespace {
constexpr int kMutations = 3000;

// Keeps the results alive so the parsers' work is not optimised away.
volatile qsizetype g_sink = 0;
void keep(const QString& s) { g_sink = g_sink + s.size(); }
void keep(bool b) { g_sink = g_sink + (b ? 1 : 0); }

struct Target {
    const char* name;
    QStringList fixtures; // under tests/fixtures/android
    QStringList tokens;   // the words the parser looks for
    std::function<void(const QString&)> parse;
};

void keep_size(const std::optional<SizeStats>& s)
{
    if (s)
        g_sink = g_sink + qsizetype(s->total_gib + s->available_gib + s->used_fraction);
}

QList<Target> targets()
{
    return {
        {"device listing",
         {"adb-devices.one-device.txt", "adb-devices.two-devices.txt", "adb-devices.unauthorized.txt",
          "adb-devices.no-permissions.linux.txt", "adb-devices.recovery-and-sideload.txt",
          "adb-devices.no-device.server-cold.txt", "adb-devices.offline.txt"},
         {"List of devices attached", "\tdevice", "\tunauthorized", "\toffline"},
         [](const QString& t) {
             const DeviceListing l = parse_device_listing(t);
             g_sink = g_sink + l.serials.size() + l.unauthorized.size();
         }},
        {"properties",
         {"getprop.ro.product.brand.pixel7-android14.txt", "getprop.ro.product.model.pixel7-android14.txt",
          "getprop.ro.build.version.release.android14.txt", "getprop.ro.build.version.sdk.android10.txt",
          "getprop.unknown-property.txt"},
         {"Pixel", "14", "34"},
         [](const QString& t) {
             const QStringList words = t.split(QLatin1Char('\n'));
             QMap<QString, QString> info;
             const char* keys[] = {"ro.product.brand", "ro.product.model", "ro.build.version.release",
                                   "ro.build.version.sdk"};
             for (int i = 0; i < 4 && i < words.size(); ++i)
                 info.insert(QString::fromLatin1(keys[i]), words[i].trimmed());
             keep(device_display_name(info, t.left(12)));
             keep(device_details_text(info));
         }},
        {"df",
         {"df-data.android14.txt", "df-data.android10.txt", "df-data-sdcard.android14.txt",
          "df-h-data.android10.txt", "df.missing-path.android14.txt"},
         {"Filesystem", "1K-blocks", "/data", "110G"},
         [](const QString& t) { keep_size(parse_df(t)); }},
        {"meminfo",
         {"proc-meminfo.android14-kernel5.15.txt"},
         {"MemTotal:", "MemAvailable:", " kB"},
         [](const QString& t) { keep_size(parse_meminfo(t)); }},
        {"battery",
         {"dumpsys-battery.android14.txt", "dumpsys-battery.android10.txt", "dumpsys-battery.android14.full.txt",
          "dumpsys-battery.android14.updates-stopped.txt"},
         {"level:", "status:", "  level: ", "  status: "},
         [](const QString& t) {
             if (const auto b = parse_battery(t)) {
                 keep(battery_level_text(*b));
                 g_sink = g_sink + qsizetype(battery_color(b->level) != nullptr);
             }
             keep(battery_status_text(t.left(3)));
         }},
        {"package dump",
         {"dumpsys-package.packages-section.android12-14.excerpt.txt", "dumpsys-package.not-installed.android10.txt",
          "dumpsys-package.not-installed.android13-14.txt"},
         {"versionName=", "4.2.0-deviceowner", "-normal", "provisioning"},
         [](const QString& t) { keep(flavor_of(parse_version_name(t))); }},
        {"package list",
         {"pm-list-packages.all.txt", "pm-list-packages.third-party.txt", "pm-list-packages.filter-example.txt",
          "pm-list-packages.unknown-option.txt"},
         {"package:com.halvencor.brenvolauncher", "package:"},
         [](const QString& t) {
             keep(launcher_listed(t));
             keep(package_listed(t, QStringLiteral("com.example.app")));
         }},
        {"accounts",
         {"dumpsys-account.none.android10-13.txt", "dumpsys-account.one-account.android10-13.txt",
          "dumpsys-account.one-account.android14.txt"},
         {"Accounts: ", "Accounts: 0", "Accounts: 1"},
         [](const QString& t) { keep(mode_from_accounts(t)); }},
        {"device policy",
         {"dumpsys-device_policy.no-owner.android12-14.txt", "dumpsys-device_policy.owner.android10.txt",
          "dumpsys-device_policy.owner.android14.txt"},
         {"Device Owner:", "com.halvencor.brenvolauncher"},
         [](const QString& t) { keep(launcher_is_device_owner(t)); }},
        {"install and owner answers",
         {"adb-install.success.adb-modern.txt", "adb-install.verification-failure.txt",
          "adb-install.verification-failure.stderr.txt", "adb-install.deprecated-sdk.android14.stderr.txt",
          "dpm-set-device-owner.ok.android12-14.txt", "dpm-set-device-owner.accounts.android12-14.stderr.txt",
          "dpm-set-device-owner.already-set.android12-14.stderr.txt", "monkey-launch.ok.txt",
          "monkey-launch.no-activities.stderr.txt"},
         {"Success", "INSTALL_FAILED_VERIFICATION_FAILURE", "already", "accounts", "error"},
         [](const QString& t) {
             keep(install_needs_bypass_retry(t));
             keep(install_succeeded(t));
             keep(device_owner_step_succeeded(t));
             g_sink = g_sink + int(judge_set_device_owner(t));
             keep(launch_succeeded(0, t));
             keep(first_chars(t));
         }},
        {"package manager answers",
         {"pm-enable.ok.txt", "pm-disable-user.ok.txt", "pm-disable-user.unknown-package.android12-14.stderr.txt",
          "pm-install-existing.ok.txt", "pm-install-existing.unknown.txt"},
         {"new state:", "enabled", "disabled-user", "installed for user"},
         [](const QString& t) {
             keep(enable_accepted(0, t.toLower()));
             keep(disable_accepted(0, t.toLower()));
             keep(reinstall_counted(t));
         }},
    };
}
} // namespace

class TestParserFuzz : public QObject {
    Q_OBJECT
private slots:
    void every_parser_survives_mutated_outputs_data()
    {
        QTest::addColumn<int>("index");
        const QList<Target> all = targets();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }

    void every_parser_survives_mutated_outputs()
    {
        QFETCH(int, index);
        const Target target = targets()[index];
        QStringList corpus;
        for (const QString& f : target.fixtures)
            corpus << fixture_text(QStringLiteral("android/") + f);
        // The recorded outputs themselves first, then the mutations. Seed: the target's row.
        for (const QString& c : corpus)
            target.parse(c);
        FuzzMutator mutator(quint32(1000 + index), corpus, target.tokens);
        for (int i = 0; i < kMutations; ++i)
            target.parse(mutator.next());
    }
};

QTEST_GUILESS_MAIN(TestParserFuzz)
#include "test_parser_fuzz.moc"
