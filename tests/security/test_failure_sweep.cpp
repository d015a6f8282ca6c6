// Every phone command of every operation of the Apps, Permissions and Security pages and of the
// launcher actions fails once: the operation is run cleanly to learn its commands, then once per
// command with the simulated phone failing exactly that command (the identical calls before it
// pass through). After each run no line or box may claim the work, and the log or a box must say
// that something failed.
#include "apps/apps_rig.h"
#include "permissions/permissions_page.h"
#include "security/security_page.h"
#include "setup/setup_page.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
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
    // a stock launcher that is not there, results the operation does not examine).
    QRegularExpression tolerated;
    // Calls made after the work is done (the list read again, verification switched back on).
    QRegularExpression after_done;
};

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

const QRegularExpression kNothing("^$.");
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
         [yes](AppsRig& r) { select_one(r, "com.example.app"); yes(r); r.page().batch_app_action("disable"); },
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
        {"grant overlay", none, [](AppsRig& r) { r.t.app->permissions->grant_special_permission("SYSTEM_ALERT_WINDOW"); },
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
        {"grant all", none, [yes](AppsRig& r) { yes(r); r.t.app->permissions->grant_all_permissions(); },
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
         [yes](AppsRig& r) { r.t.app->security->detected_launcher = "com.example.app"; yes(r); r.t.app->security->disable_detected_launcher(); },
         {"Disabled: com.example.app"}, {}, kNothing, kNothing},
        {"uninstall custom app", [](AppsRig& r) { r.phone.setPackageFlag("com.example.app", "uninstalled", false); },
         [yes](AppsRig& r) { r.t.app->security->custom_package->setText("com.example.app"); yes(r); r.t.app->security->uninstall_custom_app(); },
         {"Uninstalled: com.example.app"}, {}, kNothing, kNothing},
        {"block safe mode", none, [](AppsRig& r) { r.t.app->security->sa_run_adb_command("Block safe mode", {"shell", "settings", "put", "global", "safe_boot_disallowed", "1"}); },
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
    };
}

struct Run {
    QStringList calls;
    std::vector<std::pair<QString, LogLevel>> log;
    QList<ScriptedDialogs::Shown> boxes;
};

Run run_once(AppsRig& rig, const Operation& op)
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
    const auto all = rig.t.app->log_snapshot();
    run.log.assign(all.begin() + qMin(before, all.size()), all.end());
    run.boxes = rig.t.dialogs->shown();
    return run;
}
} // namespace

class TestFailureSweep : public QObject {
    Q_OBJECT
private slots:
    // How a command fails: it exits 1 with an error; it exits 0 with the error on stderr only;
    // its stream is cut before the exit status, which Debian's adb 29 reports as exit 0 with
    // no output (an empty answer where a line was expected). The last two are the real
    // client's (BRENVO_TEST_REAL_CLIENT): the script stand-in plays a current client.
    void every_command_fails_once_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("kind");
        QTemporaryDir scratch;
        const QList<Operation> ops = operations(scratch.path());
        const QStringList kinds = PhoneSim::realClient() ? QStringList{"exit 0", "cut stream"} : QStringList{"exit 1"};
        for (const QString& kind : kinds)
            for (int i = 0; i < ops.size(); ++i)
                QTest::newRow(qPrintable(ops[i].name + " / " + kind)) << i << kind;
    }
    void every_command_fails_once()
    {
        QFETCH(int, index);
        QFETCH(QString, kind);
        QTemporaryDir scratch;
        const Operation op = operations(scratch.path()).at(index);
        AppsRig rig;
        add_launcher(rig);
        QVERIFY(rig.load("All Apps"));

        const Run clean = run_once(rig, op);
        QVERIFY2(!clean.calls.isEmpty(), "the operation sent nothing");
        QSet<QString> clean_problems;
        for (const auto& [msg, level] : clean.log)
            if (level == LogLevel::Warning || level == LogLevel::Error)
                clean_problems.insert(msg);

        QStringList findings;
        for (int i = 0; i < clean.calls.size(); ++i) {
            const QString call = clean.calls[i];
            if (op.tolerated.match(call).hasMatch())
                continue;
            const int earlier = int(clean.calls.mid(0, i).count(call));
            rig.phone.clearFaults();
            if (earlier > 0) {
                PhoneSim::Fault pass;
                pass.glob = exact_glob(call);
                pass.count = earlier;
                pass.passThrough = true;
                rig.phone.addFault(pass);
            }
            const QString error = kFailure + " of " + call.section(' ', 0, 2) + "\n";
            if (kind == "cut stream")
                rig.phone.addFault(exact_glob(call), PhoneSim::CutStream, QString(), 0, 1);
            else
                rig.phone.addFault(exact_glob(call), kind == "exit 0" ? 0 : 1, error, 0, 1);
            const Run failed = run_once(rig, op);
            rig.phone.clearFaults();

            bool named = false;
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
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join('\n')));
    }
};

QTEST_MAIN(TestFailureSweep)
#include "test_failure_sweep.moc"
