// Every phone command of every operation of the Apps, Permissions and Security pages, of the
// launcher actions, the install wizards and the reboots fails once, in each of the ways phones and
// bridges fail: a non-zero exit, a refusal with exit 0 ("Exception occurred while executing ..."),
// the phone gone, an empty answer with exit 0 (a stream cut short), and a hang past the time-out.
// The operation is run cleanly to learn its commands, then once per command with the simulated
// phone failing exactly that command (the identical calls before it pass through). After each run
// no line or box may claim the work, and the log, a box or the wizard must say that something failed.
#include "apps/apps_rig.h"
#include "permissions/permissions_page.h"
#include "security/security_page.h"
#include "setup/setup_page.h"
#include "setup/wizard_window.h"

#include <QLabel>
#include <QPushButton>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
const QString kPkg = "com.halvencor.brenvolauncher";
const QString kFailure = "error: simulated failure";

struct Operation {
    QString name;
    std::function<void(AppsRig&)> prepare; // before every run: the phone as the operation expects it
    std::function<void(AppsRig&)> start;   // on the UI thread, with the dialogs' answers queued
    QStringList done_lines;                 // lines that claim the whole work
    QStringList done_boxes;                 // titles of boxes that claim it
    // Calls whose failure is by design no failure of the work (a maker's screen tried in turn,
    // a stock launcher that is not there, results the operation does not examine). Matched
    // against the call and against "{call} #{n}", its n-th time in the run.
    QRegularExpression tolerated;
    // Calls made after the work is done (the list read again, verification switched back on), or
    // whose failure the operation reports as a warning and still finishes.
    QRegularExpression after_done;
};

// The commands every operation may send whose empty answer is a real one: `am force-stop`,
// `mkdir -p`, `reboot`, the install-verification settings (no read-back: a second command around
// every install), lists that can be empty (`ls` of an empty folder), look-ups of one package
// (empty: not installed).
const QRegularExpression kSilent(
    "^shell (am force-stop|mkdir -p|ls|dpm (add|clear)-user-restriction) |^reboot( recovery)?$"
    "|^shell settings put global (verifier_verify_adb_installs|package_verifier_enable) "
    "|^shell pm list packages (-d|-3|[a-z][\\w.]+)$|^shell dumpsys account$"
    "|^shell am broadcast .*CLEAR_DEVICE_OWNER");

// The fault file's patterns are shell patterns: a call's own pattern characters match themselves
// through "?", which is exact enough for one call.
QString exact_glob(const QString& call)
{
    QString g = call;
    for (QChar c : {QChar('*'), QChar('?'), QChar('['), QChar(']'), QChar('\\')})
        g.replace(c, QChar('?'));
    return g;
}

void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

void add_launcher(AppsRig& rig)
{
    rig.phone.addPackage(kPkg, "Brenvo", "4.2.0-deviceowner");
    rig.phone.setPackageValue(kPkg, "home_activity", kPkg + ".MainActivity");
}

void select_one(AppsRig& rig, const QString& package)
{
    rig.search(package);
    rig.page().select_all_apps();
}

// The wizards reuse the APK cached beside the program; its window closes before the next run.
void cache_apk(AppsRig& r, bool super_admin)
{
    write_file(QDir(r.t.app->base_dir).filePath(super_admin ? r.t.app->names.apk_filename : r.t.app->names.normal_apk_filename),
               super_admin ? "package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\n"
                           : "package=com.halvencor.brenvolauncher\nversion_name=4.2.0-normal\n");
}

void close_wizard(AppsRig& r)
{
    if (r.t.app->setup->_wizard)
        r.t.app->setup->_wizard->close();
    r.t.app->setup->_wizard_open = false;
}

void fresh_phone_for_wizard(AppsRig& r, bool super_admin)
{
    close_wizard(r);
    cache_apk(r, super_admin);
    r.phone.setDeviceOwner(QString());
    r.phone.setHomeActivity(QString());
    r.phone.removePackage(kPkg);
}

bool wizard_failed(AppsRig& r)
{
    WizardWindow* w = r.t.app->setup->_wizard;
    if (!w)
        return false;
    for (const auto& row : w->rows)
        if (row.word->text() == "Failed" || row.word->text() == "Warning")
            return true;
    return false;
}

void run_wizard(AppsRig& r, bool super_admin)
{
    if (super_admin)
        r.t.app->setup->start_install();
    else
        r.t.app->setup->start_install_normal();
    // The run ends with its row 6 "Ready" or a failed row; posts follow the worker.
    TestApp::wait_for([&] { return r.t.app->setup->_wizard_running == 0; }, 120000);
}

const QRegularExpression kNothing("^$.");
// What the phone panel and the Setup page read again after a change of the launcher.
const QString kRefreshReads = "^shell (getprop|df|cat /proc/meminfo|dumpsys (battery|account|device_policy)|pm list packages "
                              + kPkg + "$|dumpsys package " + kPkg + ")";
const QRegularExpression kWizardTolerated(kRefreshReads + "|^shell settings put global (verifier_verify_adb_installs|package_verifier_enable) 0$");
const QRegularExpression kReload("^shell (pm list packages|cmd package query-activities)");

QList<Operation> operations(const QString& scratch)
{
    const QString backup_dir = scratch + "/backup";
    const QString restore_dir = scratch + "/restore";
    write_file(restore_dir + "/com.example.shop/base.apk", "package=com.example.shop\nversion_name=1.0\n");
    write_file(restore_dir + "/com.example.shop/data/files/save.dat", "level=3\n");
    const QString apk = scratch + "/shop.apk";
    write_file(apk, "package=com.example.shop\nversion_name=1.0\n");
    const auto yes = [](AppsRig& r) { r.t.dialogs->answer_yes_no(true); };
    const auto none = [](AppsRig&) {};
    const QRegularExpression verification("^shell settings put global (verifier_verify_adb_installs|package_verifier_enable) 1$");
    return {
        {"batch disable", [](AppsRig& r) { r.phone.setPackageEnabled("com.example.app", true); },
         [yes](AppsRig& r) { select_one(r, "com.example.app"); yes(r); r.page().batch_app_action(BatchAction::Disable); },
         {"Disabled: com.example.app"}, {}, QRegularExpression("query-activities"), kReload},
        {"backup", none,
         [backup_dir](AppsRig& r) { select_one(r, "com.example.split"); r.t.dialogs->answer_folder(backup_dir); r.page().backup_selected_apps(); },
         {"Backup: 1 ok, 0 failed", "Backed up: com.example.split (4 apk(s))"}, {"Backup Complete"},
         kNothing, kNothing},
        {"restore", none, [restore_dir](AppsRig& r) { r.t.dialogs->answer_folder(restore_dir); r.page().restore_backup(); },
         {"Restore: 1 ok, 0 failed"}, {"Restore Complete"},
         QRegularExpression("^shell settings put global \\S+ 0$|query-activities"), QRegularExpression(kReload.pattern() + "|" + verification.pattern())},
        {"install APK", none, [apk](AppsRig& r) { r.t.dialogs->answer_files({apk}); r.page().install_apk_file(); },
         // After an install the phone panel and the Setup page read the phone again in the
         // background: those reads are no part of the install.
         {"Installed: shop.apk"}, {}, QRegularExpression("^shell settings put global \\S+ 0$|^shell (getprop|df|cat /proc/meminfo|dumpsys|pm list packages " + kPkg + ")"),
         QRegularExpression(verification.pattern())},
        {"grant overlay", [](AppsRig& r) { QFile::remove(r.phone.stateDir() + "/packages/" + kPkg + "/appops/SYSTEM_ALERT_WINDOW"); }, [](AppsRig& r) { r.t.app->permissions->grant_special_permission("SYSTEM_ALERT_WINDOW"); },
         {"Granted: SYSTEM_ALERT_WINDOW"}, {}, kNothing, kNothing},
        {"battery optimization", none, [](AppsRig& r) { r.t.app->permissions->disable_battery_optimization(); },
         {"Battery optimization disabled"}, {}, kNothing, kNothing},
        {"accessibility settings", none, [](AppsRig& r) { r.t.app->permissions->open_accessibility_settings(); },
         {"Enable Brenvo service on device"}, {}, kNothing, kNothing},
        {"auto-start settings", none, [](AppsRig& r) { r.t.app->permissions->open_autostart_settings(); },
         {"Opened autostart settings", "Opened app settings"}, {},
         // The makers' list ends with the app-details screen and the last resort sends the same
         // command again: one failure of it is retried, and the retry's outcome is what is logged.
         QRegularExpression("^shell am start -n com\\.(miui|coloros|vivo|huawei|samsung)|APPLICATION_DETAILS_SETTINGS"), kNothing},
        {"grant all",
         [](AppsRig& r) {
             for (const char* op : {"SYSTEM_ALERT_WINDOW", "SCHEDULE_EXACT_ALARM"})
                 QFile::remove(r.phone.stateDir() + "/packages/" + kPkg + "/appops/" + op);
         }, [yes](AppsRig& r) { yes(r); r.t.app->permissions->grant_all_permissions(); },
         {"All permissions granted!"}, {"Done"}, kNothing, kNothing},
        {"disable Settings", [](AppsRig& r) { r.phone.setPackageEnabled("com.android.settings", true); },
         [](AppsRig& r) { r.t.app->security->toggle_system_app("com.android.settings", false); },
         {"Disabled: com.android.settings"}, {}, kNothing, kNothing},
        {"enable Settings", [](AppsRig& r) { r.phone.setPackageEnabled("com.android.settings", false); },
         [](AppsRig& r) { r.t.app->security->toggle_system_app("com.android.settings", true); },
         // A refused enable is followed by install-existing, which brings the app back all the same.
         {"Enabled: com.android.settings", "Reinstalled: com.android.settings"}, {}, QRegularExpression("^shell pm enable "), kNothing},
        {"reinstall Settings", none, [](AppsRig& r) { r.t.app->security->reinstall_app("com.android.settings"); },
         {"Reinstalled: com.android.settings"}, {}, kNothing, kNothing},
        {"disable stock launchers", [](AppsRig& r) { r.phone.setPackageEnabled("com.android.launcher3", true); },
         [](AppsRig& r) { r.t.app->security->toggle_default_launcher(false); },
         // The look-up of another maker's launcher failing does not undo the disable of the one found.
         {"Disabled: com.android.launcher3"}, {}, kNothing, QRegularExpression("^shell pm list packages ")},
        {"detect launcher", none, [](AppsRig& r) { r.t.app->security->detect_current_launcher(); },
         {"Current launcher: com.android.launcher3"}, {}, kNothing, kNothing},
        {"disable detected launcher", [](AppsRig& r) { r.phone.setPackageEnabled("com.example.app", true); },
         [yes](AppsRig& r) { r.t.app->session()->detected_launcher.set("com.example.app"); yes(r); r.t.app->security->disable_detected_launcher(); },
         {"Disabled: com.example.app"}, {}, kNothing, kNothing},
        {"uninstall custom app", [](AppsRig& r) { r.phone.setPackageFlag("com.example.app", "uninstalled", false); },
         [yes](AppsRig& r) { r.t.app->security->custom_package->setText("com.example.app"); yes(r); r.t.app->security->uninstall_custom_app(); },
         {"Uninstalled: com.example.app"}, {}, kNothing, kNothing},
        {"block safe mode", [](AppsRig& r) { r.phone.setSetting("global", "safe_boot_disallowed", "0"); }, [](AppsRig& r) { r.t.app->security->sa_run_adb_command("Block safe mode", {"shell", "settings", "put", "global", "safe_boot_disallowed", "1"}); },
         {"Block safe mode: OK"}, {}, kNothing, kNothing},
        {"reset by Settings", none,
         [yes](AppsRig& r) { r.t.dialogs->answer_choice("settings"); yes(r); r.t.app->security->sa_factory_reset(); },
         {"Factory reset screen opened", "Settings opened - navigate to Reset"}, {},
         QRegularExpression("^shell (pm enable|pm install-existing|am force-stop) |^shell am start -n "), kNothing},
        {"reset by recovery", none,
         [yes](AppsRig& r) { r.t.dialogs->answer_choice("recovery"); yes(r); r.t.app->security->sa_factory_reset(); },
         {"Rebooted to recovery"}, {}, kNothing, kNothing},
        {"close app", none, [](AppsRig& r) { r.t.app->setup->close_brenvo_app(); }, {"Brenvo app closed"}, {}, kNothing, kNothing},
        {"set as home", none, [](AppsRig& r) { r.t.app->setup->set_as_home_launcher(); },
         {"Home app settings opened on device \u2014 select Brenvo as default"}, {}, kNothing, kNothing},
        {"restore default launcher", none, [yes](AppsRig& r) { yes(r); r.t.app->setup->restore_default_launcher(); },
         {"Select your preferred launcher on device"}, {}, QRegularExpression("^shell pm (install-existing|enable) "), kNothing},
        {"factory reset broadcast", none, [yes](AppsRig& r) { yes(r); yes(r); r.t.app->setup->factory_reset_device(); },
         {"Factory reset initiated. Device will restart."}, {}, kNothing, kNothing},
        {"Super Admin wizard", [](AppsRig& r) { fresh_phone_for_wizard(r, true); },
         [](AppsRig& r) { run_wizard(r, true); }, {}, {"Setup Complete"},
         // After step 6 the phone panel and the Setup page read the phone again in the background;
         // verification switched off before the install is not examined (the install is).
         kWizardTolerated,
         // Opening the app is a warning: the operator opens it by hand.
         QRegularExpression("^shell monkey |" + verification.pattern())},
        {"Normal wizard", [](AppsRig& r) { fresh_phone_for_wizard(r, false); },
         [](AppsRig& r) { run_wizard(r, false); }, {}, {"Setup Complete"},
         kWizardTolerated, QRegularExpression("^shell monkey |" + verification.pattern())},
        {"wizard reboot",
         [](AppsRig& r) {
             fresh_phone_for_wizard(r, false);
             run_wizard(r, false);
             r.drain_and_show();
             r.phone.clearCalls();
             r.t.dialogs->clear();
         },
         [](AppsRig& r) {
             if (r.t.app->setup->_wizard)
                 r.t.app->setup->_wizard->reboot_button->click();
         },
         // The wizard's own run and the reads after it are the other operations' business.
         {"Reboot command sent"}, {}, QRegularExpression("^(?!reboot$)"), kNothing},
        {"reboot device", none, [yes](AppsRig& r) { yes(r); r.t.app->setup->reboot_device(); }, {"Reboot command sent"}, {}, kNothing, kNothing},
        {"set Super Admin", [](AppsRig& r) { r.phone.setDeviceOwner(QString()); },
         [yes](AppsRig& r) { yes(r); r.t.app->setup->set_device_owner(); },
         {"Super Admin set! Please reboot the device.", "Super Admin already set!"}, {"Success"},
         QRegularExpression(kRefreshReads),
         kNothing},
        {"remove Super Admin", [](AppsRig& r) { r.phone.setDeviceOwner(kPkg + "/" + kPkg + ".DeviceAdminReceiver"); },
         [yes](AppsRig& r) { yes(r); r.t.app->setup->remove_device_owner(); },
         {"Super Admin removed!"}, {"Success"},
         // The first device-policy dump is the proof; the later ones are the refreshes after it.
         QRegularExpression("^shell (getprop|df|cat /proc/meminfo|dumpsys (battery|account)|pm list packages " + kPkg
                            + "$|dumpsys package " + kPkg + ")|^shell dumpsys device_policy #[2-9]$"),
         kNothing},
        {"uninstall Brenvo", [](AppsRig& r) { r.phone.setDeviceOwner(QString()); add_launcher(r); },
         [yes](AppsRig& r) { yes(r); r.t.app->setup->uninstall_brenvo(); },
         {"Brenvo uninstalled!"}, {"Success"},
         QRegularExpression(kRefreshReads),
         kNothing},
    };
}

// The ways one command fails.
enum class Kind { NonZeroExit, RefusalWithExit0, PhoneGone, EmptyAnswer, Hang };

// The fault rule that makes `call` fail once in the way `kind` says.
PhoneSim::Fault fault_for(Kind kind, const QString& call, const QString& serial)
{
    PhoneSim::Fault f;
    f.glob = exact_glob(call);
    f.count = 1;
    switch (kind) {
    case Kind::NonZeroExit:
        f.exitCode = 1;
        f.stderrText = kFailure + " of " + call.section(' ', 0, 2) + "\n";
        break;
    case Kind::RefusalWithExit0:
        // An old bridge's answer to a refused shell command: the phone's exception, exit 0.
        f.exitCode = 0;
        f.stdoutText = "\nException occurred while executing '" + call.section(' ', 1, 1)
                       + "':\njava.lang.SecurityException: simulated refusal\n";
        break;
    case Kind::PhoneGone:
        f.exitCode = 1;
        f.stderrText = "adb: device '" + serial + "' not found\n";
        break;
    case Kind::EmptyAnswer:
        // The script plays it as exit 0 with no texts; the simulated server as what the
        // distribution's adb (29) turns into exit 0 and no output: a shell stream cut before
        // its exit packet.
        f.exitCode = PhoneSim::realClient() ? PhoneSim::CutStream : 0;
        break;
    case Kind::Hang:
        // Far past every scaled time-out of the hang rig; the runner kills it.
        f.exitCode = 1;
        f.delaySeconds = 600;
        break;
    }
    return f;
}

struct Run {
    QStringList calls;
    std::vector<std::pair<QString, LogLevel>> log;
    QList<ScriptedDialogs::Shown> boxes;
};

Run run_once(AppsRig& rig, const Operation& op, bool* window_failed = nullptr)
{
    op.prepare(rig);
    rig.phone.clearCalls();
    rig.t.dialogs->clear();
    const size_t before = rig.t.app->log_snapshot().size();
    op.start(rig);
    rig.drain_and_show();
    QTest::qWait(150); // posts made 100 ms late (the list read again after a restore)
    rig.drain_and_show();
    Run run;
    run.calls = rig.calls();
    // The wizards tell of a failure in their window: a step's row.
    if (window_failed)
        *window_failed = wizard_failed(rig);
    close_wizard(rig);
    // Reads the operation set off in the background (the phone panel after a change of the
    // launcher) must end before the next run's fault is laid, or they take it.
    for (int quiet = 0; quiet < 2;) {
        const qsizetype sent = rig.phone.calls().size();
        QTest::qWait(100);
        rig.drain_and_show();
        quiet = rig.phone.calls().size() == sent ? quiet + 1 : 0;
    }
    // What the user was told is read once all of that ended: on a slow machine the list read
    // again after a restore tells of its failure well after the 150 ms above.
    const auto all = rig.t.app->log_snapshot();
    run.log.assign(all.begin() + qMin(before, all.size()), all.end());
    run.boxes = rig.t.dialogs->shown();
    return run;
}

// Fails each of `calls` (indices into the clean run's calls) once in the way `kind` says and
// returns what the runs got wrong.
QStringList sweep(AppsRig& rig, const Operation& op, const Run& clean, Kind kind, const QList<int>& calls)
{
    QSet<QString> clean_problems;
    for (const auto& [msg, level] : clean.log)
        if (level == LogLevel::Warning || level == LogLevel::Error)
            clean_problems.insert(msg);
    QStringList findings;
    for (int i : calls) {
        const QString call = clean.calls[i];
        const int earlier = int(clean.calls.mid(0, i).count(call));
        rig.phone.clearFaults();
        if (earlier > 0) {
            PhoneSim::Fault pass;
            pass.glob = exact_glob(call);
            pass.count = earlier;
            pass.passThrough = true;
            rig.phone.addFault(pass);
        }
        rig.phone.addFault(fault_for(kind, call, rig.serial));
        bool window_failed = false;
        const Run failed = run_once(rig, op, &window_failed);
        rig.phone.clearFaults();

        bool named = window_failed;
        for (const auto& [msg, level] : failed.log)
            if ((level == LogLevel::Warning || level == LogLevel::Error) && !clean_problems.contains(msg))
                named = true;
        for (const auto& box : failed.boxes)
            if (box.kind == "error" || box.kind == "warning")
                named = true;
        if (!named)
            findings << QString("%1: failing \"%2\" left no warning or error").arg(op.name, call);
        if (op.after_done.match(call).hasMatch())
            continue;
        for (const auto& [msg, level] : failed.log)
            if (op.done_lines.contains(msg))
                findings << QString("%1: failing \"%2\" still logged \"%3\"").arg(op.name, call, msg);
        for (const auto& box : failed.boxes)
            if ((box.kind == "info") && op.done_boxes.contains(box.title))
                findings << QString("%1: failing \"%2\" still showed \"%3\"").arg(op.name, call, box.title);
    }
    return findings;
}

// Through the distribution's client push, pull and reboot are no shell streams: their services
// answer OKAY or FAIL and carry no text beside a success, so a refusal with exit 0 cannot reach
// the program that way (the client makes every failure of theirs exit 1, as the exit-1 sweep has it).
const QRegularExpression kNoTextBesideSuccess("^(push|pull|reboot)( |$)");

// The calls of the clean run a kind is tried on. `swept`: calls tried on already in earlier
// rows, left out (and this row's added).
QList<int> calls_to_fail(const Operation& op, const Run& clean, Kind kind, QSet<QString>* swept = nullptr)
{
    QList<int> out;
    for (int i = 0; i < clean.calls.size(); ++i) {
        const QString& call = clean.calls[i];
        const QString nth = call + " #" + QString::number(clean.calls.mid(0, i + 1).count(call));
        if (op.tolerated.match(call).hasMatch() || op.tolerated.match(nth).hasMatch())
            continue;
        // A command that prints nothing on success and has no read-back cannot tell a cut stream.
        if (kind == Kind::EmptyAnswer && kSilent.match(call).hasMatch())
            continue;
        if (kind == Kind::RefusalWithExit0 && PhoneSim::realClient() && kNoTextBesideSuccess.match(call).hasMatch())
            continue;
        if (swept && swept->contains(call))
            continue;
        out << i;
    }
    if (swept)
        for (int i : out)
            swept->insert(clean.calls[i]);
    return out;
}

// Rows of every operation, for the kind a test function sweeps.
void add_operation_rows()
{
    QTest::addColumn<int>("index");
    QTemporaryDir scratch;
    const QList<Operation> ops = operations(scratch.path());
    for (int i = 0; i < ops.size(); ++i)
        QTest::newRow(qPrintable(ops[i].name)) << i;
}

// Runs the operation of the current row cleanly, then fails each of its commands in the way
// `kind` says.
void sweep_every_command(Kind kind)
{
    QFETCH(int, index);
    QTemporaryDir scratch;
    const Operation op = operations(scratch.path()).at(index);
    AppsRig rig("demo", 1000, 50);
    add_launcher(rig);
    QVERIFY(rig.load("All Apps"));

    const Run clean = run_once(rig, op);
    QVERIFY2(!clean.calls.isEmpty(), "the operation sent nothing");
    // Through the real client a command is failed in the first operation that sends it only:
    // what the client makes of its answer is the same in every operation, and what each
    // operation makes of it is the script sweep's (every command of every operation), which
    // this one would otherwise repeat at twice the cost a call.
    static QHash<int, QSet<QString>> swept_by_kind;
    QSet<QString>* swept = PhoneSim::realClient() ? &swept_by_kind[int(kind)] : nullptr;
    const QStringList findings = sweep(rig, op, clean, kind, calls_to_fail(op, clean, kind, swept));
    QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
}
} // namespace

// One test function per kind, so that ctest runs them side by side (tests/security/CMakeLists.txt).
class TestFailureSweep : public QObject {
    Q_OBJECT
private slots:
    void every_command_exits_1_data() { add_operation_rows(); }
    void every_command_exits_1() { sweep_every_command(Kind::NonZeroExit); }
    void every_command_refused_with_exit_0_data() { add_operation_rows(); }
    void every_command_refused_with_exit_0() { sweep_every_command(Kind::RefusalWithExit0); }
    void every_command_with_the_phone_gone_data() { add_operation_rows(); }
    void every_command_with_the_phone_gone() { sweep_every_command(Kind::PhoneGone); }
    void every_command_answers_nothing_data() { add_operation_rows(); }
    void every_command_answers_nothing() { sweep_every_command(Kind::EmptyAnswer); }

    // A command that hangs is killed at its time-out (here a second of it lasts 100 ms). One
    // command per operation, the first the operation depends on: the whole set would take long.
    void one_command_per_operation_hangs_data() { add_operation_rows(); }
    void one_command_per_operation_hangs()
    {
        QFETCH(int, index);
        QTemporaryDir scratch;
        const Operation op = operations(scratch.path()).at(index);
        AppsRig rig("demo", 100, 50);
        add_launcher(rig);
        QVERIFY(rig.load("All Apps"));

        const Run clean = run_once(rig, op);
        QVERIFY2(!clean.calls.isEmpty(), "the operation sent nothing");
        const QList<int> candidates = calls_to_fail(op, clean, Kind::Hang);
        if (candidates.isEmpty())
            QSKIP("every call of this operation is tolerated");
        const QStringList findings = sweep(rig, op, clean, Kind::Hang, {candidates.first()});
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
    }
};

QTEST_MAIN(TestFailureSweep)
#include "test_failure_sweep.moc"
