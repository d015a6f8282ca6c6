// The Apps page against the simulated phone: loads per filter, search, selection, batches.
#include "apps/apps_rig.h"

#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// One text plays two parts: it is the list command of the "Launchable Apps" filter and the label
// query that ends the start of each load checked in load_per_filter. A load with that filter
// therefore sends it twice, and a fault set on it hits whichever of the two comes first.
const QString kLaunchQuery =
    "shell cmd package query-activities -a android.intent.action.MAIN -c android.intent.category.LAUNCHER";
} // namespace

// Each test builds its own AppsRig, so phone state, log and dialogs start fresh. The tests drive
// the page directly, then compare four things: the rows shown, the commands the phone received,
// the log lines and the dialogs. Faults and dialog answers are set up before the action that uses
// them.
class TestAppsPage : public QObject {
    Q_OBJECT
private slots:
    // A row holds the filter text, the first command that load must send, and a key that tells
    // load_per_filter which packages to expect. The "typed" row shares command and key with "all",
    // since text that is no known filter loads everything.
    void load_per_filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("listing"); // what the phone itself lists for the filter
        QTest::newRow("all") << "All Apps" << "shell pm list packages" << "";
        QTest::newRow("typed") << "abc" << "shell pm list packages" << "";
        QTest::newRow("system") << "System Apps" << "shell pm list packages -s" << "-s";
        QTest::newRow("user") << "User Apps" << "shell pm list packages -3" << "-3";
        QTest::newRow("disabled") << "Disabled Apps" << "shell pm list packages -d" << "-d";
        QTest::newRow("launchable") << "Launchable Apps" << kLaunchQuery << "launch";
    }
    // The expected ids are worked out from the simulated phone's own state, not from the page's
    // data, so a wrong command and a wrong reading of its answer both show up as a difference.
    void load_per_filter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, command);
        QFETCH(QString, listing);
        AppsRig rig;
        QVERIFY(rig.load(filter));
        const QStringList calls = rig.calls();
        // The filter's list, the disabled and system lists, then the label query.
        QCOMPARE(calls.mid(0, 4), QStringList({command, "shell pm list packages -d", "shell pm list packages -s", kLaunchQuery}));

        QStringList expected;
        for (const QString& id : rig.phone.packages()) {
            // An id in packages() need not be installed, and one that isn't belongs in no filter's
            // list.
            if (!rig.phone.isPackageInstalled(id))
                continue;
            const bool system = rig.phone.hasPackageFlag(id, "system");
            const bool enabled = rig.phone.isPackageEnabled(id);
            // A disabled user app, for example, is skipped for "-s" but kept for "-3" and "-d".
            // With an empty key none of the three conditions can hold, so each installed package
            // stays.
            if ((listing == "-s" && !system) || (listing == "-3" && system) || (listing == "-d" && enabled))
                continue;
            // Launchable means enabled and not flagged "no_launcher"; the same disabled user app
            // is dropped here even if it has a launcher activity.
            if (listing == "launch" && (!enabled || rig.phone.hasPackageFlag(id, "no_launcher")))
                continue;
            expected << id;
        }
        // The page's rows are compared in the order shown, so this also checks that they run in
        // ascending order of package id.
        std::sort(expected.begin(), expected.end());
        QCOMPARE(rig.column(2), expected);
        QCOMPARE(rig.page().app_count_label->text(), QString("%1 apps").arg(expected.size()));
        QVERIFY(rig.t.log_messages().contains(QString("Found %1 apps").arg(expected.size())));
        // Status and type must be right under each filter, also where the list command says
        // nothing about them. That is why a load asks for the disabled and the system list as
        // well.
        for (int r = 0; r < rig.rows(); ++r) {
            const QString id = rig.cell(r, 2);
            QCOMPARE(rig.cell(r, 3), rig.phone.isPackageEnabled(id) ? QString("Enabled") : QString("Disabled"));
            QCOMPARE(rig.cell(r, 4), rig.phone.hasPackageFlag(id, "system") ? QString("System") : QString("User"));
        }
    }

    // Covers both sources of a name: the label the phone reports, and the fallback made from the
    // last part of the id, where "my_tool" becomes "My Tool".
    void names_and_one_row_per_package()
    {
        AppsRig rig;
        // A second launcher activity of com.example.app: listed twice by the phone, once here.
        rig.phone.addFault(kLaunchQuery, 0, "", 0, 1,
                           "2 activities found:\n  Activity #0:\n    ActivityInfo:\n      packageName=com.example.app\n"
                           "      label=\"Shop Till\"\n  Activity #1:\n    ActivityInfo:\n      packageName=com.example.app\n"
                           "      label=null\n    ActivityInfo:\n      packageName=com.example.my_tool\n");
        // The fault serves one call, and with this filter the list command comes first and uses it
        // up. Its three packageName lines hold two different ids, so two rows are expected.
        QVERIFY(rig.load("Launchable Apps"));
        QCOMPARE(rig.column(2), QStringList({"com.example.app", "com.example.my_tool"}));
        // The label query is sent again (the phone now answers normally: no label= lines).
        QCOMPARE(rig.column(1), QStringList({"App", "My Tool"}));

        rig.phone.addFault(kLaunchQuery, 0, "", 0, 2,
                           "  packageName=com.example.app\n      label=\"Shop Till\"\n  packageName=com.example.app\n      label=null\n");
        // This filter's list uses another command, so the fault now reaches the label query. The
        // second activity's label=null must not replace "Shop Till", and org.example.notes, which
        // the answer leaves out, gets its name from its id.
        QVERIFY(rig.load("User Apps"));
        QCOMPARE(rig.cell(rig.column(2).indexOf("com.example.app"), 1), QString("Shop Till"));
        QCOMPARE(rig.cell(rig.column(2).indexOf("org.example.notes"), 1), QString("Notes"));
    }

    // Typed filter text loads like "All Apps" and never becomes a menu item; a disabled app's row
    // is drawn muted.
    void typed_filter_adds_no_item_and_disabled_rows_are_muted()
    {
        AppsRig rig;
        QComboBox* filter = rig.page().app_filter;
        filter->setFocus();
        filter->lineEdit()->setText("abc");
        QTest::keyClick(filter->lineEdit(), Qt::Key_Return);
        // The five items are the fixed filters that load_per_filter_data names; a sixth would mean
        // that "abc" had been added on Return.
        QCOMPARE(filter->count(), 5);
        QVERIFY(rig.load("All Apps"));
        const QStringList status = rig.column(3);
        const int disabled = status.indexOf("Disabled");
        const int enabled = status.indexOf("Enabled");
        // indexOf gives -1 when no row has the status, so both must be found before they are used
        // as row numbers.
        QVERIFY(disabled >= 0 && enabled >= 0);
        // Reads the colour through the proxy, whose row numbers match those of the column read
        // above. An invalid value means that the row sets no colour of its own and is drawn in the
        // view's default.
        const auto colour = [&](int row) { return rig.page().app_proxy->index(row, 1).data(Qt::ForegroundRole); };
        QVERIFY(colour(disabled).isValid());
        QVERIFY(!colour(enabled).isValid());
    }

    // Labels are optional: when their query brings nothing usable, the load still completes and
    // names come from the ids, com.example.split giving "Split". A failure of the system list, in
    // the next test, ends the load instead.
    void failed_label_query_keeps_the_load()
    {
        AppsRig rig;
        rig.phone.addFault(kLaunchQuery, 1, "error: closed\n", 0, 0);
        rig.phone.addFault(kLaunchQuery, 0, "", 0, 1);
        QVERIFY(rig.load("User Apps"));
        QVERIFY(rig.rows() > 0);
        QVERIFY(rig.column(1).contains("Split"));
    }

    void failed_list_keeps_the_previous_list()
    {
        AppsRig rig("demo", 100);
        QVERIFY(rig.load("User Apps"));
        // Held by value, so it keeps the old records whatever the next load writes to the session.
        const QList<AppRecord> before = rig.t.app->session()->installed_apps.get();
        QVERIFY(!before.isEmpty());
        // The delay hits the third command of the load, after the filter's list and the disabled
        // list have been answered. The partial result must not reach the session.
        rig.phone.addFault("shell pm list packages -s", 0, "", 15, 1); // past its 60 "seconds"
        rig.page().load_apps();
        QVERIFY(rig.t.wait_for_log("Failed to load apps: Command timed out", 60000));
        QCOMPARE(rig.t.app->session()->installed_apps.get(), before);
    }

    // A load answered with a refusal (exit 0 on an old bridge) or with nothing where every phone
    // lists packages keeps the list shown instead of "Found 0 apps".
    void refused_or_empty_list_keeps_the_previous_list()
    {
        AppsRig rig;
        QVERIFY(rig.load("All Apps"));
        const QList<AppRecord> before = rig.t.app->session()->installed_apps.get();
        QVERIFY(!before.isEmpty());
        const QList<std::pair<QString, QString>> answers = {
            {"\nException occurred while executing 'list':\njava.lang.SecurityException: Shell has no access\n",
             "Failed to load apps: java.lang.SecurityException: Shell has no access"},
            {"", "Failed to load apps: no answer from the phone"},
        };
        for (const auto& [answer, line] : answers) {
            // Both answers come with exit status 0, so only the text can reveal the failure. For
            // the first, the logged line skips the blank line and the "Exception occurred" banner
            // and takes the line that names the exception.
            rig.phone.addFault("shell pm list packages", 0, "", 0, 1, answer);
            rig.page().load_apps();
            QVERIFY2(rig.t.wait_for_log(line, 60000), qPrintable(rig.t.log_messages().join('\n')));
            // Pending work is finished before the comparison; otherwise a late update that empties
            // the list could slip past the checks.
            rig.drain_and_show();
            QCOMPARE(rig.t.app->session()->installed_apps.get(), before);
            QVERIFY(!rig.t.log_messages().contains("Found 0 apps"));
        }
    }

    // adb repeats the file's path in its refusal: "SuccessPlanner.apk" is not installed, whatever
    // the exit status, and a restore from a folder "Success stories" restores nothing.
    void a_success_word_in_a_path_is_no_success()
    {
        AppsRig rig;
        QTemporaryDir files;
        const QString apk = files.filePath("SuccessPlanner.apk");
        const QString backup = files.filePath("Success stories");
        // The folders must exist first, because opening a QFile for writing does not create them.
        QDir().mkpath(backup + "/com.example.shop");
        for (const QString& path : {apk, backup + "/com.example.shop/base.apk"}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("package=com.example.shop\nversion_name=1.0\n");
        }
        // The log is not cleared between rounds, so the refusals add up: 2 - 1 = 1 after the round
        // with exit status 1, and 2 - 0 = 2 after the one with 0. Changing the order of the codes
        // would break this count.
        for (int exit_code : {1, 0}) {
            rig.phone.addFault("install *", exit_code,
                               "adb: failed to install " + apk + ": Failure [INSTALL_FAILED_INVALID_APK: Success? no]\n", 0, 1,
                               "Performing Streamed Install\n");
            rig.t.dialogs->answer_files({apk});
            rig.page().install_apk_file();
            QVERIFY(TestApp::wait_for([&] {
                const QRegularExpression refused("^Failed: .*INSTALL_FAILED_INVALID_APK", QRegularExpression::DotMatchesEverythingOption);
                return rig.t.log_messages().filter(refused).size() == 2 - exit_code;
            }, 60000));
            // Draining first gives a wrong "Installed" line time to appear, which the check for
            // its absence relies on.
            QVERIFY(rig.drain_and_show());
            QVERIFY(!rig.t.log_messages().contains("Installed: SuccessPlanner.apk"));
        }
        QVERIFY(!rig.phone.isPackageInstalled("com.example.shop"));

        // The refusal has to carry the path with "Success stories" in it, since the point is that
        // this word must not count as a success for the restore either.
        const QString path = QDir::toNativeSeparators(backup + "/com.example.shop/base.apk");
        rig.phone.addFault("install *", 1, "adb: failed to install " + path + ": Failure [INSTALL_FAILED_INVALID_APK]\n", 0, 1,
                           "Performing Streamed Install\n");
        rig.t.dialogs->answer_folder(backup);
        rig.page().restore_backup();
        QVERIFY(rig.t.wait_for_log("Restore: 0 ok, 1 failed", 60000));
        QVERIFY(rig.drain_and_show());
        QVERIFY(!rig.phone.isPackageInstalled("com.example.shop"));
        bool complete = false;
        // Looks through all the boxes shown so far, as the install rounds above use the same
        // dialog record.
        for (const auto& box : rig.t.dialogs->shown())
            complete = complete || box.title == "Restore Complete";
        QVERIFY(!complete);
    }

    // The phone's own refusal of a picked file (a base APK without the split it needs): the
    // failure is told, nothing claims it installed.
    void install_apk_refused_by_the_phone()
    {
        AppsRig rig("empty");
        QTemporaryDir files;
        const QString apk = files.filePath("duo.apk");
        QFile f(apk);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("package=com.example.duo\nrequired_splits=config.en\n");
        // Closing writes out the buffered text, so the file is complete on disk before the install
        // reads it.
        f.close();
        rig.t.dialogs->answer_files({apk});
        rig.page().install_apk_file();
        const QRegularExpression refused("^Failed: .*INSTALL_FAILED_MISSING_SPLIT", QRegularExpression::DotMatchesEverythingOption);
        QVERIFY(TestApp::wait_for([&] { return !rig.t.log_messages().filter(refused).isEmpty(); }, 60000));
        QVERIFY(rig.drain_and_show());
        QVERIFY(!rig.t.log_messages().contains("Installed: duo.apk"));
        QVERIFY(!rig.phone.packageExists("com.example.duo"));
    }

    void search_by_name_and_package_ignoring_case()
    {
        AppsRig rig;
        QVERIFY(rig.load("All Apps"));
        // Both numbers are baselines: clearing the search must bring back each row, and the count
        // of phone commands must not move during the whole series of searches.
        const int all = rig.rows();
        const int calls = int(rig.calls().size());
        rig.search("CHROME");
        QCOMPARE(rig.column(2), QStringList({"com.android.chrome"}));
        rig.search("split");           // by name ("Split") and package
        QCOMPARE(rig.column(2), QStringList({"com.example.split"}));
        rig.search("Services Framework"); // no: names are made from ids, "Gsf"
        QCOMPARE(rig.rows(), 0);
        QCOMPARE(rig.page().app_count_label->text(), QString("0 apps"));
        rig.search("gsf");
        QCOMPARE(rig.column(1), QStringList({"Gsf"}));
        rig.search("");
        QCOMPARE(rig.rows(), all);
        QCOMPARE(int(rig.calls().size()), calls); // the search never asks the phone
    }

    void select_all_acts_on_the_rows_shown()
    {
        AppsRig rig;
        QVERIFY(rig.load("All Apps"));
        // Selects one whole row before the search, so that the empty selection afterwards proves
        // something was dropped.
        rig.page().app_tree->selectionModel()->select(rig.page().app_proxy->index(0, 0),
                                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        rig.search("com.example");
        QVERIFY(rig.page().get_selected_packages().isEmpty()); // a rebuild drops the selection
        // Only the three rows left by the search may be selected, although the load brought in
        // more packages. A batch action would otherwise touch apps the user can't see.
        rig.page().select_all_apps();
        QCOMPARE(rig.page().get_selected_packages(),
                 QStringList({"com.example.app", "com.example.kiosk", "com.example.split"}));
        rig.page().deselect_all_apps();
        QVERIFY(rig.page().get_selected_packages().isEmpty());
    }

    void batch_goes_on_past_a_refusal_and_reloads()
    {
        AppsRig rig;
        QVERIFY(rig.load("User Apps"));
        rig.search("com.example");
        rig.page().select_all_apps();
        // Removed after selecting, so the page still holds the id and sends a command for it. It
        // sits between the other two, which shows that the batch carries on after a failure.
        rig.phone.removePackage("com.example.kiosk"); // gone since the load: the phone refuses
        rig.t.dialogs->answer_yes_no(true);
        // Drops the commands of the first load, so that the batch's first command is at index 0
        // below.
        rig.phone.clearCalls();
        rig.page().batch_app_action(BatchAction::Disable);
        QCOMPARE(rig.t.dialogs->texts("question"), QStringList({"Disable 3 app(s)?"}));
        // The first load still counted com.example.kiosk and so found 4 apps; the line with 3 can
        // only come from the reload after the batch.
        QVERIFY(rig.t.wait_for_log("Found 3 apps", 60000));
        const QStringList log = rig.t.log_messages();
        QVERIFY(log.contains("Disabled: com.example.app"));
        QVERIFY(log.contains("Disabled: com.example.split"));
        QVERIFY(!log.contains("Disabled: com.example.kiosk"));
        // The phone's own refusal line (not the exception banner above it) and what to do.
        QVERIFY2(log.contains("Failed com.example.kiosk: java.lang.IllegalArgumentException: Unknown package: "
                              "com.example.kiosk \u2014 The app is not on the phone (any more): refresh the app list."),
                 qPrintable(log.filter("com.example.kiosk").join('\n')));
        // One command per app in the order of the rows, then a reload that keeps the "User Apps"
        // filter.
        QCOMPARE(rig.calls().mid(0, 4), QStringList({"shell pm disable-user --user 0 com.example.app",
                                                     "shell pm disable-user --user 0 com.example.kiosk",
                                                     "shell pm disable-user --user 0 com.example.split",
                                                     "shell pm list packages -3"}));
        QVERIFY(rig.drain_and_show());
        QCOMPARE(rig.cell(rig.column(2).indexOf("com.example.app"), 3), QString("Disabled"));
    }

    void refusals_and_empty_selection()
    {
        AppsRig rig;
        rig.page().batch_app_action(BatchAction::Uninstall);
        QCOMPARE(rig.t.dialogs->texts("info"), QStringList({"No apps selected"}));
        QVERIFY(rig.load("User Apps"));
        rig.page().select_all_apps();
        // Without this the load's own commands would still be recorded and the check for no calls
        // would fail.
        rig.phone.clearCalls();
        rig.page().batch_app_action(BatchAction::Uninstall); // answered "No"
        QVERIFY(rig.t.drain());
        QVERIFY(rig.calls().isEmpty());
        drop_phone(*rig.t.app);
        rig.page().load_apps();
        // Takes the last text because "No apps selected" from the start of the test is still in
        // the list.
        QCOMPARE(rig.t.dialogs->texts("info").last(), QString("No device connected"));
    }
};

QTEST_MAIN(TestAppsPage)
#include "test_apps_page.moc"
