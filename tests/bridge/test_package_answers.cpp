// Judging the phone's answers by its own lines, on real outputs and on the answers that fooled the
// old judges: a success word inside an echoed path, a refusal with exit 0, an empty answer.
#include "operations/app_listing.h"
#include "apps/backup_layout.h"
#include "apps/batch_action.h"
#include "bridge/answer_lines.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"
#include "bridge/phone_answers.h"
#include "bridge/read_back.h"
#include "operations/grant_rules.h"
#include "operations/lockdown_rules.h"
#include "setup/launcher_answers.h"
#include "operations/app_launch.h"
#include "operations/device_owner_rules.h"
#include "setup/provisioning_rules.h"
#include "support/phone_answer.h"

#include <QTest>
#include <functional>

namespace {
// Runs the functions that judge a phone's answer against one shared set of good and bad answers.
// judges() pairs a predicate with an answer it has to accept, refusals() lists answers it has to
// reject, and a data-driven test crosses the two, so an entry added to either list is tried
// against the other. Further tests check that a judge looks for its own package, which lines count
// as refusals, which line is reported as the reason, and which commands have a read-back. The
// tests share no state, and answer() builds the answers that have no recorded fixture.
ProcessResult answer(int exit_code, const QString& out, const QString& err = QString())
{
    return ProcessResult{exit_code, out, err};
}

// One command's judge with what the shared test needs to know about it. Holding the predicate in a
// std::function lets plain functions, lambdas and the callables made for one package sit in the
// same list.
struct Judge {
    QString name;
    std::function<bool(const ProcessResult&)> accepted;
    // Has exit status 0 in each entry, so the test can turn it into a failed answer by changing
    // the status alone.
    ProcessResult good;  // a real answer of a command that did its work
    // The flag also lifts the refusal made of success words inside another line. The other
    // refusals and a non-zero exit status must still be rejected.
    bool silent = false; // prints nothing on success: an empty answer passes (its read-back judges it)
};

// Builds the list afresh on each call, in a fixed order. The data function hands out positions in
// it, so the order must not depend on anything that changes between two calls.
QList<Judge> judges()
{
    // The battery whitelist entry needs it: its good answer is "Added: " followed by the
    // launcher's own package.
    const QString kLauncher = QString::fromLatin1(PACKAGE_NAME);
    // Judges that return an outcome are wrapped in a lambda that compares it with the success
    // value, so another outcome counts as not accepted. Several entries share screen_opened, since
    // am has more than one way to say that the screen is there. The read-back entries dereference
    // the optional directly, so those commands must have a read-back.
    return {
        {"install", install_accepted, phone_answer("android/adb-install.success.adb-modern", 0)},
        {"install outcome", [](const ProcessResult& r) { return install_outcome(r) == InstallOutcome::Success; },
         phone_answer("android/adb-install-multiple.ok", 0)},
        {"uninstall", package_uninstalled, phone_answer("android/pm-uninstall.ok", 0)},
        {"enable", enabled_answer("com.example.app"), phone_answer("android/pm-enable.ok", 0)},
        {"disable", disabled_answer("com.example.app"), phone_answer("android/pm-disable-user.ok", 0)},
        {"install-existing", reinstalled_answer("com.google.android.youtube"), phone_answer("android/pm-install-existing.ok", 0)},
        {"batch disable", [](const ProcessResult& r) { return batch_succeeded(BatchAction::Disable, "com.example.app", r); },
         phone_answer("android/pm-disable-user.ok", 0)},
        {"batch enable", [](const ProcessResult& r) { return batch_succeeded(BatchAction::Enable, "com.example.app", r); },
         phone_answer("android/pm-enable.ok", 0)},
        {"batch uninstall", [](const ProcessResult& r) { return batch_succeeded(BatchAction::Uninstall, "com.example.app", r); },
         phone_answer("android/pm-uninstall-k-user0.ok", 0)},
        {"home app", home_activity_set, phone_answer("android/cmd-package-set-home-activity.ok", 0)},
        {"device owner", [](const ProcessResult& r) { return judge_set_device_owner(r) == DeviceOwnerOutcome::Set; },
         phone_answer("android/dpm-set-device-owner.ok.android12-14", 0)},
        {"device owner 10-11", device_owner_step_succeeded, phone_answer("android/dpm-set-device-owner.ok.android10-11", 0)},
        {"monkey launch", launch_succeeded, phone_answer("android/monkey-launch.ok", 0)},
        {"screen opened", screen_opened, phone_answer("android/am-start.component.ok", 0)},
        {"screen already on top", screen_opened, phone_answer("android/am-start.delivered-to-top", 0)},
        {"task brought to front", screen_opened, phone_answer("android/am-start.launcher-task-to-front", 0)},
        {"reset screen", reset_screen_opened, phone_answer("android/am-start.action", 0)},
        {"battery whitelist", idle_whitelist_added, answer(0, "Added: " + kLauncher + "\n")},
        {"broadcast", master_clear_sent, phone_answer("android/am-broadcast.action", 0)},
        {"pull", transfer_done, phone_answer("android/adb-pull.file.adb-modern", 0)},
        {"push", transfer_done, phone_answer("android/adb-push.dir-contents.adb-modern.linux", 0)},
        {"app list", [](const ProcessResult& r) { return list_answer_ok(r.exit_code, r.combined()); },
         phone_answer("android/pm-list-packages.all", 0), true},
        {"pm path", lists_apk_paths, phone_answer("android/pm-path.split.android11-14", 0)},
        {"appops set", appop_granted, phone_answer("android/appops-set.ok", 0), true},
        {"force-stop", app_closed, phone_answer("android/am-force-stop.ok", 0), true},
        {"reboot", reboot_sent, phone_answer("android/adb-reboot.success", 0), true},
        {"mkdir -p", folder_made, phone_answer("android/mkdir-p.success", 0), true},
        {"Super Admin command",
         [](const ProcessResult& r) { return judge_sa_command("Block safe mode", r).level == LogLevel::Success; },
         phone_answer("android/settings-put-global.ok", 0), true},
        {"app-op read back", read_back_for(launcher_cmd::allow_overlay())->shows, answer(0, "SYSTEM_ALERT_WINDOW: allow; time=+2m ago\n")},
        {"setting read back",
         read_back_for({"shell", "settings", "put", "global", "safe_boot_disallowed", "1"})->shows, answer(0, "1\n")},
    };
}

// Refusals that come with exit 0 (old bridges, some phones) or that carry a success word.
QList<std::pair<QString, ProcessResult>> refusals()
{
    // The text opens with a line break and names the exception on its third line, so a judge that
    // looks at the first line alone misses it.
    const QString banner = "\nException occurred while executing 'x':\njava.lang.SecurityException: Shell cannot do that\n"
                           "\tat com.android.server.pm.PackageManagerService.x(PackageManagerService.java:4020)\n";
    // Except for two rows the exit status is 0, which catches a judge that goes by the status. The
    // mixed row has Success and both package states on standard output and the exception on
    // standard error: a judge for com.example.app finds its own line there and must still say no.
    // The last row holds the expected phrases inside a longer line, so a substring search would
    // accept it and a whole-line comparison would not.
    return {
        {"exception banner on stderr", answer(0, QString(), banner)},
        {"exception banner on stdout", answer(0, banner)},
        {"bare security exception", answer(0, QString(), "java.lang.SecurityException: Permission Denial\n")},
        {"Error line", answer(0, "Error: Failed to set default home.\n")},
        {"Error type 3", answer(0, "Starting: Intent { cmp=a.b/.C }\n", "Error type 3\nError: Activity class {a.b/a.b.C} does not exist.\n")},
        {"Failure", answer(0, "Failure [DELETE_FAILED_INTERNAL_ERROR]\n")},
        {"unknown command", answer(0, "Unknown command: add-user-restriction\n")},
        {"adb's own error", answer(0, QString(), "error: closed\n")},
        {"unauthorized", phone_answer("android/adb-reboot.unauthorized", 1)},
        {"success line and a refusal",
         answer(0, "Success\nPackage com.example.app new state: enabled\nPackage com.example.app new state: disabled-user\n", banner)},
        // adb repeats the path it was given in its refusal: the word is the program's own.
        {"Success in an echoed APK path",
         answer(1, "Performing Streamed Install\n", "adb: failed to install /home/t/SuccessPlanner.apk: Failure [INSTALL_FAILED_INVALID_APK]\n")},
        {"Success in an echoed path, exit 0",
         answer(0, "Performing Streamed Install\n",
                "adb: failed to install /home/t/Success stories/com.example.app/base.apk: Failure [INSTALL_FAILED_INVALID_APK]\n")},
        {"success words inside another line",
         answer(0, "Success stories: Package com.example.app new state: disabled-user; Added: com.halvencor.brenvolauncher\n")},
    };
}
} // namespace

// Qt Test runs the private slots in declaration order. A slot with the suffix _data is called
// first and fills the table for the slot of the same name.
class TestPackageAnswers : public QObject {
    Q_OBJECT
private slots:
    // The column holds a position in the list instead of the Judge itself, because a column's type
    // has to be known to Qt's meta-type system, as int is.
    void every_judge_takes_its_success_and_no_refusal_data()
    {
        QTest::addColumn<int>("judge");
        const QList<Judge> all = judges();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(qPrintable(all[i].name)) << i;
    }
    // Takes one judge through four stages: its real answer passes, the refusals fail, the empty
    // answer passes just for a silent judge, and the real answer with exit status 1 fails.
    void every_judge_takes_its_success_and_no_refusal()
    {
        QFETCH(int, judge);
        // Copied out, because the list that judges() returns is gone after this statement.
        const Judge j = judges().at(judge);
        QVERIFY2(j.accepted(j.good), "the real success answer is not taken");
        // A failed check returns from the test function, so the refusals behind the first accepted
        // one are not tried for that judge.
        for (const auto& [name, refusal] : refusals()) {
            // A command that prints nothing on success has no line to look for: its read-back does.
            if (j.silent && name == QLatin1String("success words inside another line"))
                continue;
            // The row's name gives the judge and this message gives the refusal; together they
            // identify the failing pair.
            QVERIFY2(!j.accepted(refusal), qPrintable(name));
        }
        // A stream cut short (exit 0, nothing said) is no success where a line was expected.
        QCOMPARE(j.accepted(answer(0, QString())), j.silent);
        // The real answer with a non-zero exit status is no success either.
        ProcessResult failed = j.good;
        // The text stays as it was, so the exit status alone has to turn the verdict, for silent
        // judges too.
        failed.exit_code = 1;
        QVERIFY(!j.accepted(failed));
    }

    // The package judges need their own package's line.
    void package_lines_name_their_package()
    {
        // This answer is about com.example.app, as the enable entry in judges() shows. It is asked
        // first about another package, then about the opposite state of the same package.
        const ProcessResult enabled = phone_answer("android/pm-enable.ok", 0);
        QVERIFY(!package_enabled(enabled, "com.example.other"));
        QVERIFY(!package_disabled(enabled, "com.example.app"));
        QVERIFY(!package_enabled(phone_answer("android/pm-enable.component", 0), "com.example.app"));
        // The exit status given here is 0, so the refusal has to be recognised from the text.
        QVERIFY(!package_reinstalled(phone_answer("android/pm-install-existing.unknown", 0), "com.example.missing"));
        QVERIFY(!idle_whitelist_added(phone_answer("android/dumpsys-deviceidle-whitelist.added", 0))); // another app
        QVERIFY(!idle_whitelist_added(phone_answer("android/dumpsys-deviceidle-whitelist.unknown-package", 0)));
    }

    // am's warnings are not refusals: the screen is there.
    void refusal_lines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("refusal");
        QTest::newRow("am warning") << "Warning: Activity not started, its current task has been brought to the front" << false;
        QTest::newRow("am starting") << "Starting: Intent { cmp=a.b/.C }" << false;
        QTest::newRow("streamed install") << "Performing Streamed Install" << false;
        // Not a refusal line, although nothing was launched: is_refusal_line() alone does not tell
        // a caller that monkey failed.
        QTest::newRow("monkey") << "** No activities found to run, monkey aborted." << false;
        // The exception's name stands behind a package path and a $, so comparing the start of the
        // line with it would miss this one.
        QTest::newRow("name exception") << "android.content.pm.PackageManager$NameNotFoundException: Package x doesn't exist" << true;
        // Here Failure comes after adb's own words, not at the start of the line as in pm's
        // answers.
        QTest::newRow("adb install") << "adb: failed to install x.apk: Failure [INSTALL_FAILED_TEST_ONLY]" << true;
        QTest::newRow("deviceidle") << "Unknown package: com.example.missing" << true;
        // Written as two words, unlike the SecurityException in the Java banners, so one spelling
        // does not cover both.
        QTest::newRow("master clear") << "Security exception: Permission Denial: not allowed to send broadcast" << true;
    }
    void refusal_lines()
    {
        QFETCH(QString, line);
        QTEST(is_refusal_line(line), "refusal");
    }

    // The line a refusal is reported with, on the phone's real refusals.
    void refusal_reasons_data()
    {
        // A row gives the bare fixture name; the test puts the android/ folder in front of it.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("line");
        // An error text with exit status 0: the line has to be found although the status reports
        // success.
        QTest::newRow("am start, missing activity")
            << "am-start.component-missing" << 0 << "Error: Activity class {com.example.app/com.example.app.Missing} does not exist.";
        QTest::newRow("dpm usage, Android 11") << "dpm-add-user-restriction.android11" << 0
                                               << "Error: unknown command 'add-user-restriction'";
        QTest::newRow("dpm help, Android 14") << "dpm-add-user-restriction.android14" << 255
                                              << "Unknown command: add-user-restriction";
        QTest::newRow("uninstall for user 0") << "pm-uninstall-k-user0.not-installed-for-user" << 1
                                              << "Failure [not installed for 0]";
        // The reason wanted is the line with the exception's class and message.
        QTest::newRow("exception banner") << "pm-disable-user.unknown-package.android12-14" << 255
                                          << "java.lang.IllegalArgumentException: Unknown package: com.example.missing";
        QTest::newRow("home app refused") << "cmd-package-set-home-activity.fail" << 1 << "Error: Failed to set default home.";
        QTest::newRow("reboot unauthorized") << "adb-reboot.unauthorized" << 1 << "error: device unauthorized.";
    }
    void refusal_reasons()
    {
        QFETCH(QString, fixture);
        QFETCH(int, exit_code);
        QTEST(refusal_line(phone_answer("android/" + fixture, exit_code)), "line");
    }

    void reasons_for_answers_without_words()
    {
        // Chatter on standard error does not hide the refusal on standard output.
        QCOMPARE(refusal_line(answer(0, "Error: No UID for a.b in user 0\n", "Warning: something\n")),
                 QString("Error: No UID for a.b in user 0"));
        // These three show the order of reasons. A refusal line is used if there is one, as with
        // "error: closed" at status 0; without one, a non-zero status is named; with neither, the
        // phone gave no answer. The lone line break at status 3 counts as no words.
        QCOMPARE(refusal_reason(answer(0, QString())), QString("no answer from the phone"));
        QCOMPARE(refusal_reason(answer(3, "\n")), QString("exit status 3"));
        QCOMPARE(refusal_reason(answer(0, QString(), "error: closed\n")), QString("error: closed"));
        // The value is quoted without its line break: "0\n" is reported as "0".
        QCOMPARE(read_back_reason(answer(0, "0\n")), QString("the phone still reads \"0\""));
        QCOMPARE(read_back_reason(answer(0, QString())), QString("no answer from the phone"));
    }

    // Only the two setting commands have a read-back, each reading what it set.
    void read_backs()
    {
        const std::optional<ReadBack> op = read_back_for(launcher_cmd::allow_exact_alarm());
        // Ends the test before an empty optional would be dereferenced below.
        QVERIFY(op);
        QCOMPARE(op->args.join(' '), QString("shell appops get %1 SCHEDULE_EXACT_ALARM").arg(PACKAGE_NAME));
        // A mode other than allow does not confirm the command, and neither does an answer that
        // lists no operation.
        QVERIFY(!op->shows(answer(0, "SCHEDULE_EXACT_ALARM: default\n")));
        QVERIFY(!op->shows(answer(0, "No operations.\n")));
        // The value set here is the word null, so reading back null is the success and another
        // value is not.
        const std::optional<ReadBack> setting = read_back_for({"shell", "settings", "put", "global", "policy_control", "null"});
        QVERIFY(setting);
        // The read-back turns put into get and drops the value: "put global policy_control null"
        // becomes "get global policy_control".
        QCOMPARE(setting->args.join(' '), QString("shell settings get global policy_control"));
        QVERIFY(setting->shows(answer(0, "null\n")));
        QVERIFY(!setting->shows(answer(0, "immersive.status=*\n")));
        // For a command without a read-back the optional is empty, so callers have to test it
        // before use.
        QVERIFY(!read_back_for(launcher_cmd::force_stop()));
        QVERIFY(!read_back_for({"shell", "pm", "disable-user", "--user", "0", "a.b"}));
    }
};

// The class is declared in a .cpp file, so the generated moc code has to be included after it.
QTEST_MAIN(TestPackageAnswers)
#include "test_package_answers.moc"
