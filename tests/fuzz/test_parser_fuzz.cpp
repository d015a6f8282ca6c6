// A bounded fuzz run of every parser of phone and tool output: a few thousand seeded mutations
// of the recorded outputs each parser reads. A crash, a hang or a sanitizer report fails it;
// the seeds are fixed, so a failing target fails the same way on every run.
#include "fuzz_mutator.h"
#include "support/fixture_text.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"
#include "bridge/read_back.h"
#include "device/device_facts.h"
#include "device/device_listing.h"
#include "app/phone_display.h"
#include "device/device_stats.h"
#include "device/install_state.h"
#include "operations/app_launch.h"
#include "operations/device_owner_rules.h"
#include "setup/provisioning_rules.h"
#include "operations/app_listing.h"
#include "apps/backup_layout.h"
#include "apps/batch_action.h"
#include "apps/icon_address.h"
#include "operations/grant_rules.h"
#include "operations/lockdown_rules.h"
#include "operations/esptool_output.h"

#include <QMap>
#include <QTest>
#include <functional>

namespace {
// Mutated texts per target, on top of the recorded ones. A target that goes through
// judge_both_ways judges each text twice, so 3000 mutations mean 6000 calls of its judge.
constexpr int kMutations = 3000;

// Keeps the results alive so the parsers' work is not optimised away.
volatile qsizetype g_sink = 0;
// Reading the size ties the parser's result to a write of a volatile, which the compiler may not
// drop. The sum is spelled out because C++20 deprecates += on a volatile object.
void keep(const QString& s) { g_sink = g_sink + s.size(); }
// A const char* argument would land here and not in the QString overload, because pointer to bool
// is a standard conversion and wins over a user-defined one. Only the pointer would then be
// tested, so wrap such a value in a QString if its text is to be read.
void keep(bool b) { g_sink = g_sink + (b ? 1 : 0); }

// One row of the run. The fixtures become the mutator's corpus and the tokens join its generic
// ones. At least one fixture is required, because the mutator picks an entry of the corpus for
// every text.
struct Target {
    const char* name;
    QStringList fixtures; // under tests/fixtures/android, or "<folder>/<name>" under tests/fixtures
    QStringList tokens;   // the words the parser looks for
    // Returns nothing because a mutated text has no known right answer: the parser only has to
    // come back from it. The results go to g_sink inside the function.
    std::function<void(const QString&)> parse;
};

// Adds up the entries and not the length of the list, so that each string is read. An empty list
// leaves the sink as it was.
void keep(const QStringList& l)
{
    for (const QString& s : l)
        keep(s);
}

// The judges of phone answers read a whole process result: the mutated text is tried as the
// answer on stdout with a clean exit and as the answer on stderr with a failed one.
void judge_both_ways(const QString& t, const std::function<void(const ProcessResult&)>& judge)
{
    // The two calls differ in exit code as well as in stream, so a judge that looks at the code
    // first is still led past that check with the same text.
    judge(ProcessResult{0, t, QString()});
    judge(ProcessResult{1, QString(), t});
}

// No value is an accepted answer to a damaged text and adds nothing. Otherwise one sum reads all
// three figures.
void keep_size(const std::optional<SizeStats>& s)
{
    if (s)
        g_sink = g_sink + qsizetype(s->total_gib + s->available_gib + s->used_fraction);
}

// The order of the rows is part of the replay: a row's index gives its seed, so "df" at index 2
// runs with seed 1002. A row put in the middle shifts the seeds of those after it, while one added
// at the end leaves them alone. Changing a row's fixtures or tokens also changes its texts,
// because the mutator picks by the size of those lists.
QList<Target> targets()
{
    return {
        {"device listing",
         {"adb-devices.one-device.txt", "adb-devices.two-devices.txt", "adb-devices.unauthorized.txt",
          "adb-devices.no-permissions.linux.txt", "adb-devices.recovery-and-sideload.txt",
          "adb-devices.no-device.server-cold.txt", "adb-devices.offline.txt"},
         {"List of devices attached", "\tdevice", "\tunauthorized", "\toffline"},
         [](const QString& t) {
             // Both lists are counted, so phones that are ready and phones that still wait for
             // authorization are read from the same text.
             const DeviceListing l = parse_device_listing(t);
             g_sink = g_sink + l.serials.size() + l.unauthorized.size();
         }},
        {"properties",
         {"getprop.ro.product.brand.pixel7-android14.txt", "getprop.ro.product.model.pixel7-android14.txt",
          "getprop.ro.build.version.release.android14.txt", "getprop.ro.build.version.sdk.android10.txt",
          "getprop.unknown-property.txt"},
         {"Pixel", "14", "34"},
         [](const QString& t) {
             // The functions under test take a map of properties and not raw text, so the map is
             // built here from the lines: the first is the brand, the second the model, then
             // release and SDK. "Pixel" and "14" on two lines give brand "Pixel" and model "14",
             // with the other two keys absent.
             const QStringList words = t.split(QLatin1Char('\n'));
             QMap<QString, QString> info;
             const char* keys[] = {"ro.product.brand", "ro.product.model", "ro.build.version.release",
                                   "ro.build.version.sdk"};
             // Both bounds are needed: a text may have fewer than four lines, which leaves keys
             // out of the map, or more, which are ignored.
             for (int i = 0; i < 4 && i < words.size(); ++i)
                 info.insert(QString::fromLatin1(keys[i]), words[i].trimmed());
             // The start of the text also stands in for the second argument, so that one is
             // mutated too. left(12) gives the whole text when it is shorter.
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
             // Level text and colour are asked for only when a battery was parsed, with whatever
             // level the mutated text produced.
             if (const auto b = parse_battery(t)) {
                 keep(battery_level_text(*b));
                 // The colour is a pointer, so it is compared with null and counted as 0 or 1.
                 g_sink = g_sink + qsizetype(battery_color(b->level) != nullptr);
             }
             // Runs outside the condition, on the first three characters of the raw text, so the
             // status text meets odd values even when parse_battery gives nothing.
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
             // Both look for a package in the same text. The name asked for below stays fixed
             // while the list around it changes.
             keep(launcher_listed(t));
             keep(package_listed(t, QStringLiteral("com.example.app")));
         }},
        {"accounts",
         {"dumpsys-account.none.android10-13.txt", "dumpsys-account.one-account.android10-13.txt",
          "dumpsys-account.one-account.android14.txt"},
         {"Accounts: ", "Accounts: 0", "Accounts: 1"},
         [](const QString& t) { keep(device_mode_key(mode_from_accounts(t))); }},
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
             // One result goes through every judge of the group, so each also meets answers
             // recorded for another command, such as the install judges reading a dpm refusal.
             judge_both_ways(t, [](const ProcessResult& r) {
                 keep(install_needs_bypass_retry(r));
                 keep(install_accepted(r));
                 keep(device_owner_step_succeeded(r));
                 g_sink = g_sink + int(judge_set_device_owner(r));
                 keep(launch_succeeded(r));
                 keep(refused_text(r));
             });
             // Takes plain text and not a process result, so it runs once per text, outside the
             // two-way judging.
             keep(first_chars(t));
         }},
        {"package manager answers",
         {"pm-enable.ok.txt", "pm-disable-user.ok.txt", "pm-disable-user.unknown-package.android12-14.stderr.txt",
          "pm-install-existing.ok.txt", "pm-install-existing.unknown.txt"},
         {"new state:", "enabled", "disabled-user", "installed for user"},
         [](const QString& t) {
             // The package names are fixed, while the answer may name another package, a damaged
             // one or none.
             judge_both_ways(t, [](const ProcessResult& r) {
                 keep(package_enabled(r, "com.example.app"));
                 keep(package_disabled(r, "com.example.app"));
                 keep(package_reinstalled(r, "com.google.android.youtube"));
                 keep(package_uninstalled(r));
                 keep(refusal_reason(r));
             });
         }},
        {"app list and labels",
         {"pm-list-packages.all.txt", "pm-list-packages.third-party.txt", "pm-list-packages.disabled.txt",
          "pm-list-packages.system.txt", "pm-list-packages.filter-nomatch.txt",
          "cmd-package-query-activities.launcher.android13-14.txt", "cmd-package-query-activities.launcher.brief.txt",
          "cmd-package-query-activities.launcher.components.txt", "cmd-package-query-activities.none.txt"},
         {"package:", "packageName=", "label=", "label=null", "ActivityInfo:", "\n  ", "/"},
         [](const QString& t) {
             // The three readers expect different formats but all get the same text. The mutator
             // can splice a line of one fixture into another, so a single text may give results to
             // more than one of them.
             const QStringList packages = package_lines(t);
             const QStringList launchable = activity_packages(t);
             const QMap<QString, QString> labels = launcher_labels(t);
             const QSet<QString> some(launchable.begin(), launchable.end());
             // The two lists are joined without removing duplicates, so a package found by both
             // readers is passed in twice. The same set serves as second and third argument, so a
             // package is in both or in neither.
             const QList<AppRecord> records = build_app_records(packages + launchable, some, some, labels);
             g_sink = g_sink + records.size();
             // The names come straight from the mutated lines, so the name maker has to cope with
             // more than well-formed package names.
             for (const QString& p : packages)
                 keep(made_app_name(p));
         }},
        {"pm path and install answers",
         {"pm-path.single-apk.android10.txt", "pm-path.single-apk.android11-14.txt", "pm-path.split.android11-14.txt",
          "pm-path.system-app.txt", "pm-path.unknown.txt", "adb-install.success.adb-modern.txt",
          "adb-install.missing-split.stderr.txt", "adb-install-multiple.ok.txt",
          "adb-install-multiple.missing-split.stderr.txt", "adb-install.verification-failure.stderr.txt",
          "adb-install.bypass-flag.android12-13.stderr.txt"},
         {"package:", "/data/app/", "base.apk", "split_", "Success", "INSTALL_FAILED_VERIFICATION_FAILURE",
          "INSTALL_FAILED_MISSING_SPLIT"},
         [](const QString& t) {
             // The flag follows the list: no paths give an empty list with false, one or more give
             // true. The other two combinations are not tried here.
             const QStringList apks = apk_paths(t);
             keep(install_args(apks, !apks.isEmpty()));
             judge_both_ways(t, [](const ProcessResult& r) {
                 // The outcome is cast to int because keep has overloads only for text, lists and
                 // bool.
                 g_sink = g_sink + int(install_outcome(r));
                 keep(transfer_done(r));
             });
         }},
        {"store page icon address",
         {"store/details-page.handwritten.html"},
         {"https://play-lh.googleusercontent.com/", "itemprop=\"image\"", "srcset=\"", "src=\"", "=w", "=s", "\""},
         [](const QString& t) {
             // The prefix searched for is constant and also one of the tokens, so mutations often
             // plant it at odd places in the page.
             const QString found = find_icon_address(t, QStringLiteral("https://play-lh.googleusercontent.com/"));
             keep(sized_icon_address(found));
             // The first call gets what the finder returned, this one the raw start of the page.
             // The sizing is thus also tried on text that did not pass through the finder.
             keep(sized_icon_address(t.left(200)));
         }},
        {"batch action answers",
         {"pm-enable.ok.txt", "pm-disable-user.ok.txt", "pm-disable-user.unknown-package.android12-14.stderr.txt",
          "pm-uninstall-k-user0.ok.txt", "pm-uninstall-k-user0.not-installed-for-user.txt", "pm-uninstall.ok.txt",
          "pm-uninstall.not-installed.txt", "pm-uninstall.device-owner-app.txt"},
         {"new state: disabled-user", "new state: enabled", "Success", "Failure", "\n"},
         [](const QString& t) {
             judge_both_ways(t, [](const ProcessResult& r) {
                 // Each answer is judged for all three actions, so an answer to enabling is also
                 // put to the disable and uninstall rules. With both streams that makes six
                 // judgements per text.
                 for (BatchAction action : {BatchAction::Disable, BatchAction::Enable, BatchAction::Uninstall})
                     keep(batch_succeeded(action, "com.example.app", r));
             });
             keep(first_answer_line(t));
         }},
        {"grant answers",
         {"am-start.component.ok.txt", "am-start.component-missing.stderr.txt",
          "am-start.action-data-unresolved.stderr.txt", "am-start.unknown-package.stderr.txt",
          "am-start.delivered-to-top.stderr.txt", "appops-set.ok.txt", "appops-set.bad-mode.stderr.txt",
          "appops-set.unknown-package.stderr.txt", "appops-set.unknown-op.android10-11.stderr.txt",
          "dumpsys-deviceidle-whitelist.added.txt", "dumpsys-deviceidle-whitelist.no-prefix.txt",
          "dumpsys-deviceidle-whitelist.unknown-package.txt", "cmd-package-set-home-activity.ok.txt",
          "cmd-package-set-home-activity.fail.txt", "cmd-package-set-home-activity.bad-component.txt"},
         {"Error", "Error type 3", "Added: ", "Success", "Starting: Intent"},
         [](const QString& t) {
             judge_both_ways(t, [](const ProcessResult& r) {
                 keep(screen_opened(r));
                 keep(appop_granted(r));
                 keep(idle_whitelist_added(r));
                 keep(home_activity_set(r));
                 // The lookup may give no read-back for a command, so shows is called only when
                 // there is one.
                 if (const std::optional<ReadBack> back = read_back_for(launcher_cmd::allow_overlay()))
                     keep(back->shows(r));
                 // Each step carries its own acceptance rule, and all of them are run on the same
                 // answer. A step added to the list is covered without a change here.
                 for (const GrantStep& step : grant_all_steps())
                     keep(step.accepted(r));
             });
         }},
        {"home activity",
         {"cmd-package-resolve-activity.home.android13-14.txt", "cmd-package-resolve-activity.home.brief.txt",
          "cmd-package-resolve-activity.home-ambiguous.brief.txt",
          "cmd-package-resolve-activity.home-launcher-disabled.brief.txt", "cmd-package-resolve-activity.none.txt",
          "dumpsys-package-r-home.txt", "dumpsys-package-r-activity.excerpt.txt"},
         {"packageName=", "name=", "filter", "android", "com.halvencor.brenvolauncher/", "\n", " "},
         [](const QString& t) {
             // Both readers run on every text, though the fixtures mix resolve answers and package
             // dumps. Each therefore also reads the other's format, and home_kind gets whatever
             // name comes out.
             const QString resolved = home_package_from_resolve(t);
             const QString dumped = home_package_from_dump(t);
             g_sink = g_sink + int(home_kind(resolved)) + int(home_kind(dumped));
         }},
        {"restriction answers",
         {"dpm-add-user-restriction.android11.stderr.txt", "dpm-add-user-restriction.android14.txt",
          "settings-put-global.ok.txt", "am-start.component.ok.txt", "am-start.component-missing.stderr.txt"},
         {"unknown command", "Unknown command", "Error type 3", "Exception", "\n"},
         [](const QString& t) {
             judge_both_ways(t, [](const ProcessResult& r) {
                 // Walks the command table itself, so a new entry is fuzzed without a change here.
                 // The description is the command's own and only the answer is mutated.
                 for (const SaCommand& c : sa_commands()) {
                     const LogLine line = judge_sa_command(c.description, r);
                     keep(line.message);
                 }
                 keep(reset_screen_opened(r));
             });
         }},
        {"esptool output",
         {"esptool/v4.chip_id.ok.txt", "esptool/v5.chip_id.ok.txt", "esptool/v4.flash_id.detect.ok.txt",
          "esptool/v5.flash_id.detect.ok.txt", "esptool/v4.11.flash_id.info.ok.txt", "esptool/v4.flash_id.info.ok.txt",
          "esptool/v4.flash_id.no-serial-data.txt", "esptool/v4.flash_id.wrong-boot-mode.txt",
          "esptool/v4.flash_id.port-missing.windows.txt", "esptool/v5.flash_id.port-missing.txt",
          "esptool/v4.write_flash.ok.txt", "esptool/v4.write_flash.erase.ok.txt",
          "esptool/v4.write_flash.serial-exception.txt", "esptool/v4.write_flash.chip-stopped-responding.txt",
          "esptool/v4.write_flash.write-timeout.txt", "esptool/v5.write_flash.ok.txt",
          "esptool/v5.3.write_flash.ok.txt", "esptool/v5.write_flash.ok.term-xterm.txt",
          "esptool/v5.write_flash.erase.ok.txt", "esptool/v5.write_flash.serial-exception.txt",
          "esptool/v4.erase_flash.ok.txt", "esptool/v4.erase_flash.stream-stopped.txt", "esptool/v5.erase_flash.ok.txt"},
         {"Chip is ", "Chip type:", "Hash of data verified", "Chip erase completed", "Writing at 0x", " (100 %)",
          " %", "] 45.2% 8192/65536 bytes", "\x1b[", "\x1b[2K\r", "\x1b]0;", "\x07", "\x1b(B", "\r", "(",
          "A fatal error occurred"},
         [](const QString& t) {
             // The stripped text is only measured. The calls below get the raw one, so they also
             // meet escape sequences, whole or cut in half by a mutation.
             keep(strip_escape_sequences(t));
             if (const auto chip = parse_chip_line(t))
                 keep(short_chip_name(*chip));
             // Tried on the start of the raw text as well, so the name shortening runs even when
             // no chip line was found.
             keep(short_chip_name(t.left(40)));
             if (const auto p = last_progress_percent(t))
                 g_sink = g_sink + qsizetype(*p);
             // Pairs a clean and a failed exit code with the same output, so texts that claim
             // success are also judged after a failure and the other way round.
             for (int code : {0, 2}) {
                 keep(flash_succeeded(code, t));
                 keep(erase_succeeded(code, t));
             }
             keep(flash_log_lines(t));
             keep(info_lines(t));
         }},
    };
}
} // namespace

// Qt Test calls the function with the _data suffix first and then the test body once per row.
// Neither compares anything: a row passes when all its parse calls return.
class TestParserFuzz : public QObject {
    Q_OBJECT
private slots:
    void every_parser_survives_mutated_outputs_data()
    {
        // Only the index travels through the table, because an int is a type Qt can store there as
        // it is, while Target is not registered as one. The body looks the row up again.
        QTest::addColumn<int>("index");
        const QList<Target> all = targets();
        // The name allows one parser to be run alone, as in
        // every_parser_survives_mutated_outputs:df. It gets the same texts as in a full run, since
        // the seed depends on the index and not on the rows run before.
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }

    void every_parser_survives_mutated_outputs()
    {
        QFETCH(int, index);
        // Builds the table again, which works because targets() gives the same order on each call.
        const Target target = targets()[index];
        QStringList corpus;
        // A name with a slash is taken as it stands, so "store/details-page.handwritten.html" is
        // kept, while "df-data.android14.txt" becomes "android/df-data.android14.txt".
        for (const QString& f : target.fixtures)
            corpus << fixture_text(f.contains(QLatin1Char('/')) ? f : QStringLiteral("android/") + f);
        // The recorded outputs themselves first, then the mutations. Seed: the target's row.
        for (const QString& c : corpus)
            target.parse(c);
        // The store page is at index 13 and so gets seed 1013. One mutator serves the whole row
        // and its generator runs on from text to text, so the 500th text can only be reached by
        // drawing the 499 before it.
        FuzzMutator mutator(quint32(1000 + index), corpus, target.tokens);
        for (int i = 0; i < kMutations; ++i)
            target.parse(mutator.next());
    }
};

// Starts the tests with a QCoreApplication, so no display is needed. The moc file has to be
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestParserFuzz)
#include "test_parser_fuzz.moc"
