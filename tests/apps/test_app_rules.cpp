// The Apps page's decisions on recorded phone outputs: package lists, the label walk, made
// names, icon addresses, batch answers, install answers and the backup folder reading.
#include "operations/app_listing.h"
#include "apps/backup_layout.h"
#include "apps/batch_action.h"
#include "apps/icon_address.h"
#include "support/fixture_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Lets BatchAction be stored in a QVariant, which the table column in batch_answers_data() and its
// QFETCH rely on.
Q_DECLARE_METATYPE(BatchAction)

class TestAppRules : public QObject {
    Q_OBJECT
private slots:
    // Each filter name maps to the one adb command that lists its packages.
    void filter_commands_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("command");
        QTest::newRow("all") << "All Apps" << "shell pm list packages";
        QTest::newRow("system") << "System Apps" << "shell pm list packages -s";
        QTest::newRow("disabled") << "Disabled Apps" << "shell pm list packages -d";
        QTest::newRow("user") << "User Apps" << "shell pm list packages -3";
        // The package manager's list has no switch for this, so the activities are queried
        // instead. The answer has another shape and is read by activity_packages(), not by
        // package_lines().
        QTest::newRow("launchable") << "Launchable Apps"
                                    << "shell cmd package query-activities -a android.intent.action.MAIN -c android.intent.category.LAUNCHER";
        // A text that is none of the known filter names falls back to the full list.
        QTest::newRow("typed") << "abc" << "shell pm list packages";
    }
    void filter_commands()
    {
        QFETCH(QString, filter);
        // QTEST compares the value with the column of that name in the current row.
        QTEST(app_list_command(filter).join(' '), "command");
    }

    void package_lines_of_recorded_lists()
    {
        const QStringList all = package_lines(fixture_text("android/pm-list-packages.all.txt"));
        QVERIFY(all.size() > 20);
        QCOMPARE(all.first(), QString("com.google.android.apps.photos"));
        QVERIFY(all.contains("com.example.split"));
        // Carriage returns of old bridges, blank lines and other lines are dropped.
        QCOMPARE(package_lines("\r\npackage:a.b\r\nWARNING: x\npackage: c.d \n\n"), QStringList({"a.b", "c.d"}));
        // Empty output gives an empty list, not a list with one empty id.
        QCOMPARE(package_lines(""), QStringList());
    }

    // One query serves two readers: activity_packages() takes the ids from it and
    // launcher_labels() the names.
    void launcher_query_gives_each_package_once()
    {
        const QString out = fixture_text("android/cmd-package-query-activities.launcher.android13-14.txt");
        const QStringList ids = activity_packages(out);
        QCOMPARE(ids.first(), QString("com.android.settings"));
        QCOMPARE(ids.count("com.android.settings"), 1); // named by ActivityInfo and ApplicationInfo
        QVERIFY(ids.contains("org.example.notes"));
        // The real output has no "label=" line: a plain-text label is its "nonLocalizedLabel=",
        // a resource label prints "null" and leaves the name to be made from the package id.
        const QMap<QString, QString> labels = launcher_labels(out);
        QCOMPARE(labels.value("org.example.notes"), QString("Notes"));
        QVERIFY(!labels.contains("com.android.settings"));
    }

    // The walk keeps a current package, set by each packageName= line, and gives the labels that
    // follow to it. The rows cover how a value is unwrapped, which of several labels counts and
    // whom a label belongs to.
    void label_walk_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("label"); // of a.b; empty = none
        QTest::newRow("bare") << "packageName=a.b\n  label=Shop\n" << "Shop";
        QTest::newRow("double quotes") << "packageName=a.b\n  label=\"My Shop\"\n" << "My Shop";
        QTest::newRow("single quotes") << "packageName=a.b\n  label='Shop'\n" << "Shop";
        QTest::newRow("null") << "packageName=a.b\n  label=null\n" << "";
        // Quotes are taken off before the comparison with null, so a quoted null is no label
        // either.
        QTest::newRow("quoted null") << "packageName=a.b\n  label=\"null\"\n" << "";
        QTest::newRow("empty quotes") << "packageName=a.b\n  label=\"\"\n" << "";
        QTest::newRow("later wins") << "packageName=a.b\n label=One\n label=Two\n" << "Two";
        // A null does not erase a label found earlier; only a real label replaces one.
        QTest::newRow("later null keeps earlier") << "packageName=a.b\n label=One\n label=null\n" << "One";
        QTest::newRow("before any package") << "label=Orphan\npackageName=a.b\n" << "";
        // The second packageName= line ends the turn of a.b, so "Other" goes to c.d and a.b has no
        // label.
        QTest::newRow("next package takes it") << "packageName=a.b\npackageName=c.d\n label=Other\n" << "";
        // The value runs up to the next key, " icon=", and not to the first blank. Otherwise this
        // label would be cut to "Coin".
        QTest::newRow("plain label with spaces")
            << "packageName=a.b\n  labelRes=0x0 nonLocalizedLabel=Coin Box Tools icon=0x7f0d0000 banner=0x0\n" << "Coin Box Tools";
        QTest::newRow("resource label") << "packageName=a.b\n  labelRes=0x7f130001 nonLocalizedLabel=null icon=0x7f0f0000\n" << "";
        // With no key behind it the value ends with the line.
        QTest::newRow("plain label at the line's end") << "packageName=a.b\n  nonLocalizedLabel=Shop\n" << "Shop";
        // A package with several activities is named again. Its labels go on replacing each other,
        // and the last one stays.
        QTest::newRow("duplicate activity") << "packageName=a.b\n label=Shop\npackageName=a.b label=X\n label=Shop 2\n"
                                            << "Shop 2";
    }
    void label_walk()
    {
        QFETCH(QString, output);
        // value() returns an empty string for a package that is not in the map, which is how
        // "none" is written in the table.
        QTEST(launcher_labels(output).value("a.b"), "label");
    }

    // Names for packages without a label are made from the last part of the id: com.example.my_app
    // gives "my_app", the underscore becomes a blank and each word gets a capital, "My App".
    void made_names_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << "com.android.chrome" << "Chrome";
        QTest::newRow("underscore") << "com.example.my_app" << "My App";
        // A letter that follows a digit is raised too, so x2go becomes "X2Go".
        QTest::newRow("digit starts a run") << "org.sample.x2go" << "X2Go";
        // The rest of a word is lowered, so SHOP does not stay in capitals.
        QTest::newRow("upper case") << "com.EXAMPLE.SHOP" << "Shop";
        QTest::newRow("no dot") << "android" << "Android";
    }
    void made_names()
    {
        QFETCH(QString, package);
        QTEST(made_app_name(package), "name");
    }

    void records_are_sorted_and_classified()
    {
        // The arguments are all ids, the disabled ones, the system ones and the known labels. An
        // id in neither of the two middle lists is Enabled and User.
        const QList<AppRecord> r = build_app_records({"com.b.zed", "Com.Upper", "com.a.app"}, {"com.a.app"},
                                                     {"com.b.zed"}, {{"com.b.zed", "Zed Browser"}});
        QCOMPARE(r.size(), 3);
        // The order is that of the package ids, with case counting: "Com.Upper" precedes
        // "com.a.app" because a capital C sorts before a small c. Sorted by name, App would be
        // first.
        QCOMPARE(r[0], (AppRecord{"Upper", "Com.Upper", "Enabled", "User"}));
        QCOMPARE(r[1], (AppRecord{"App", "com.a.app", "Disabled", "User"}));
        // The label from the launcher is used as it is; without one the made name would be "Zed".
        QCOMPARE(r[2], (AppRecord{"Zed Browser", "com.b.zed", "Enabled", "System"}));
    }

    // Three patterns are tried in turn: an img with itemprop="image", a srcset, then any quoted
    // address with =w. What is found must lie on the image host and is then rewritten to ask for
    // 48 pixels.
    void icon_patterns_data()
    {
        const QString h = "https://img.test";
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("address");
        // Just the number is exchanged: s180 becomes s48, and the suffix -rw stays.
        QTest::newRow("itemprop") << "<img src=\"" + h + "/a=s180-rw\" alt=x itemprop=\"image\">" << h + "/a=s48-rw";
        QTest::newRow("srcset") << "<img srcset=\"" + h + "/b=w240-h480 2x\">" << h + "/b=w48-h480 2x";
        QTest::newRow("quoted =w") << "x \"" + h + "/c=w96\" y" << h + "/c=w48";
        // An address without a size gets one appended, so the store does not send the picture at
        // its full size.
        QTest::newRow("no = appended") << "<img srcset=\"" + h + "/d\">" << h + "/d=w48";
        // The first pattern wins even when a later one matches earlier in the page.
        QTest::newRow("order") << "\"" + h + "/late=w10\" <img srcset=\"" + h + "/mid=s64\"> <img src=\"" + h +
                                      "/first=s180\" itemprop=\"image\">"
                               << h + "/first=s48";
        QTest::newRow("srcset before quoted") << "\"" + h + "/q=w10\" srcset=\"" + h + "/s=s96\"" << h + "/s=s48";
        // A picture on any other host is ignored, even though the markup fits the first pattern.
        QTest::newRow("other host") << "<img src=\"https://evil.test/a=s180\" itemprop=\"image\">" << "";
        // The host becomes part of a regular expression. If its dot were not escaped, it would
        // match any character and imgXtest would pass for img.test.
        QTest::newRow("dot is literal") << "<img srcset=\"https://imgXtest/a=s1\">" << "";
        QTest::newRow("nothing") << "<html></html>" << "";
    }
    void icon_patterns()
    {
        QFETCH(QString, page);
        const QString found = find_icon_address(page, "https://img.test/");
        // An address that was not found is compared as it is. Sizing would append to it, and the
        // empty string could no longer stand for "nothing found".
        QTEST(found.isEmpty() ? found : sized_icon_address(found), "address");
    }

    void store_address()
    {
        QCOMPARE(store_page_url("https://store.test", "com.a.b"), QString("https://store.test/store/apps/details?id=com.a.b"));
    }

    // Success is read from the answer's text, since a refusal can come with exit code 0. The text
    // must name the package asked for and the state that belongs to the action.
    void batch_answers_data()
    {
        QTest::addColumn<BatchAction>("action");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<bool>("ok");
        const QString refused = fixture_text("android/pm-disable-user.unknown-package.android12-14.stderr.txt");
        QTest::newRow("disabled") << BatchAction::Disable << fixture_text("android/pm-disable-user.ok.txt") << 0 << true;
        QTest::newRow("disable refused") << BatchAction::Disable << refused << 255 << false;
        QTest::newRow("disable refused with exit 0") << BatchAction::Disable << refused << 0 << false;
        // The state is the right one, but it was reported for another package than
        // com.example.app.
        QTest::newRow("another package disabled") << BatchAction::Disable << "Package com.example.other new state: disabled-user\n" << 0 << false;
        QTest::newRow("enabled") << BatchAction::Enable << fixture_text("android/pm-enable.ok.txt") << 0 << true;
        // The package is the right one, but its new state is not what Enable asks for.
        QTest::newRow("enable answered disabled") << BatchAction::Enable << "Package com.example.app new state: disabled-user\n" << 0 << false;
        QTest::newRow("uninstalled") << BatchAction::Uninstall << fixture_text("android/pm-uninstall-k-user0.ok.txt") << 0 << true;
        QTest::newRow("uninstall refused") << BatchAction::Uninstall
                                           << fixture_text("android/pm-uninstall-k-user0.not-installed-for-user.txt") << 1
                                           << false;
        QTest::newRow("uninstall refused with exit 0") << BatchAction::Uninstall
                                                       << fixture_text("android/pm-uninstall-k-user0.not-installed-for-user.txt")
                                                       << 0 << false;
        // Silence with exit code 0 is no proof that anything was done.
        QTest::newRow("empty answer") << BatchAction::Uninstall << QString() << 0 << false;
    }
    void batch_answers()
    {
        QFETCH(BatchAction, action);
        QFETCH(QString, answer);
        QFETCH(int, exit_code);
        QTEST(batch_succeeded(action, "com.example.app", ProcessResult{exit_code, answer, QString()}), "ok");
    }

    void refusal_is_named_by_its_first_line()
    {
        // The recorded refusal has several lines; the first is enough to name the reason in the
        // log.
        QCOMPARE(first_answer_line(fixture_text("android/pm-disable-user.unknown-package.android12-14.stderr.txt")),
                 QString("Exception occurred while executing 'disable-user':"));
        // -k keeps the data of the app, and --user 0 limits the removal to that user.
        QCOMPARE(batch_command(BatchAction::Uninstall, "a.b").join(' '), QString("shell pm uninstall -k --user 0 a.b"));
        QCOMPARE(batch_command(BatchAction::Disable, "a.b").join(' '), QString("shell pm disable-user --user 0 a.b"));
    }

    // An install ends in one of four ways: done, worth a retry with the bypass flag, lacking a
    // split, or failed for good. The exit code, the output and the error text are passed on
    // together because the telling words can stand in either text.
    void install_answers()
    {
        const ProcessResult refused{1, fixture_text("android/adb-install.verification-failure.txt"),
                                    fixture_text("android/adb-install.verification-failure.stderr.txt")};
        QCOMPARE(install_outcome(refused), InstallOutcome::NeedsBypass);
        QCOMPARE(install_outcome({1, QString(), fixture_text("android/adb-install.missing-split.stderr.txt")}), InstallOutcome::MissingSplit);
        QCOMPARE(install_outcome({0, fixture_text("android/adb-install-multiple.ok.txt"), QString()}), InstallOutcome::Success);
        QCOMPARE(install_outcome({1, QString(), "adb: failed to install x.apk: Failure [INSTALL_FAILED_INVALID_APK]"}), InstallOutcome::Failed);
        // The restore folder's name comes back in adb's refusal: no success, no retry.
        const QString path = "/home/t/Success stories/INSTALL_FAILED_VERIFICATION_FAILURE/com.example.app/base.apk";
        // The path holds both "Success" and the code that calls for a retry. Only the code in the
        // brackets of the failure counts, here INSTALL_FAILED_INVALID_APK, so the outcome is
        // Failed.
        QCOMPARE(install_outcome({1, "Performing Streamed Install\n",
                                  "adb: failed to install " + path + ": Failure [INSTALL_FAILED_INVALID_APK]\n"}),
                 InstallOutcome::Failed);
        // The number of files chooses the command: one gives `install`, several give
        // `install-multiple`. The flag stands behind -r and before the files.
        QCOMPARE(install_args({"a.apk"}, false).join(' '), QString("install -r a.apk"));
        QCOMPARE(install_args({"a.apk", "b.apk"}, true).join(' '),
                 QString("install-multiple -r --bypass-low-target-sdk-block a.apk b.apk"));
    }

    void apk_paths_of_a_split_app()
    {
        const QStringList paths = apk_paths(fixture_text("android/pm-path.split.android11-14.txt"));
        QCOMPARE(paths.size(), 4);
        // The base APK is listed first, ahead of the splits.
        QVERIFY(paths.first().endsWith("/base.apk"));
        QVERIFY(paths.first().startsWith("/data/app/"));
    }

    void backup_folder_reading()
    {
        QTemporaryDir dir;
        // Creates an empty file together with its folders. Reading a backup folder goes by names
        // and places, so no content is needed.
        const auto touch = [&](const QString& rel) {
            QDir(dir.path()).mkpath(QFileInfo(dir.filePath(rel)).path());
            QFile f(dir.filePath(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        touch("com.a.one/base.apk");
        touch("com.a.one/split_config.en.apk");
        touch("com.a.one/data/inner.apk"); // never an APK of the package
        touch("com.b.two/obb/main.obb");   // no APK: not a package folder
        touch("notes.txt");
        QList<BackupPackage> found = find_backup_packages(dir.path());
        // Of the three entries only com.a.one counts: com.b.two has no APK and notes.txt is not a
        // folder.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].name, QString("com.a.one"));
        // base.apk and the split. The APK in the data folder is a file of the app's own and must
        // not be handed to the installer.
        QCOMPARE(found[0].apks.size(), 2);

        // A package folder chosen directly is the one package.
        found = find_backup_packages(dir.filePath("com.a.one"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].name, QString("com.a.one"));
        QCOMPARE(found[0].apks.size(), 2);

        QVERIFY(find_backup_packages(dir.filePath("com.b.two")).isEmpty());

        // What a backup cut short left beside the packages is never one of them.
        touch(".com.c.three.incoming/base.apk");
        found = find_backup_packages(dir.path());
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].name, QString("com.a.one"));
    }

    // Decides whether a data or obb folder is worth pushing. A missing folder counts as empty and
    // is no error.
    void data_folder_content_counts_hidden_entries()
    {
        QTemporaryDir dir;
        QVERIFY(!folder_has_content(dir.filePath("missing")));
        QDir(dir.path()).mkpath("data");
        QVERIFY(!folder_has_content(dir.filePath("data")));
        // Many apps leave nothing but such a dotted file, so an entry hidden from a plain listing
        // still counts as content.
        QFile nomedia(dir.filePath("data/.nomedia"));
        QVERIFY(nomedia.open(QIODevice::WriteOnly));
        nomedia.close();
        QVERIFY(folder_has_content(dir.filePath("data")));
    }

    // Two runs of one package, or one beside what a run cut short left: never the same folder.
    void each_backup_run_pulls_into_its_own_folder()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(".com.a.one.incoming-1"); // left by a run cut short
        // The name and the folder come in one step. Number 1 is taken, so this call creates 2, and
        // because that folder now exists the next call moves on to 3. Returning a bare name would
        // give both calls the same one.
        const QString first = make_staging_folder(dir.path(), "com.a.one");
        const QString second = make_staging_folder(dir.path(), "com.a.one");
        QCOMPARE(first, dir.filePath(".com.a.one.incoming-2"));
        QCOMPARE(second, dir.filePath(".com.a.one.incoming-3"));
        QVERIFY(QFileInfo(first).isDir() && QFileInfo(second).isDir());
        // Missing parent folders are made as well, since the chosen backup folder need not exist
        // yet.
        QCOMPARE(make_staging_folder(dir.filePath("made/on/the/way"), "com.a.one"), dir.filePath("made/on/the/way/.com.a.one.incoming-1"));
        QCOMPARE(previous_folder(dir.path(), "com.a.one"), dir.filePath(".com.a.one.previous"));
    }

    // An empty problem means that all paths can be pulled. Each one has to be absolute and end in
    // a proper .apk file name, and no two may share a name.
    void apk_paths_that_can_be_pulled_data()
    {
        QTest::addColumn<QString>("listing"); // what `pm path` printed
        QTest::addColumn<QString>("problem");
        QTest::newRow("split app") << fixture_text("android/pm-path.split.android11-14.txt") << "";
        // An APK may lie directly in /data/app, without a folder of its own.
        QTest::newRow("old layout") << "package:/data/app/com.a.one-1.apk\n" << "";
        // Pulled as is, this copied the phone's whole /sdcard next to the package folder.
        QTest::newRow("parent folder") << "package:/sdcard/Download/.."
                                       << "the phone listed an APK path that is not a plain .apk file: /sdcard/Download/..";
        QTest::newRow("folder itself") << "package:/sdcard/Download/."
                                       << "the phone listed an APK path that is not a plain .apk file: /sdcard/Download/.";
        QTest::newRow("relative") << "package:base.apk" << "the phone listed an APK path that is not a plain .apk file: base.apk";
        // One bad path spoils the whole listing, although base.apk before it is in order: a
        // package saved without one of its files would not be complete.
        QTest::newRow("not an apk") << "package:/data/app/x/base.apk\npackage:/data/app/x/lib"
                                    << "the phone listed an APK path that is not a plain .apk file: /data/app/x/lib";
        // The slash at the end makes this a folder, whatever its name looks like.
        QTest::newRow("named .apk alone") << "package:/data/app/x/.apk/"
                                          << "the phone listed an APK path that is not a plain .apk file: /data/app/x/.apk/";
        // On Windows a back slash separates folders, so the part after the last "/" would lead out
        // of the backup folder when used as a file name.
        QTest::newRow("back slash") << "package:/data/app/..\\..\\x.apk"
                                    << "the phone listed an APK path that is not a plain .apk file: /data/app/..\\..\\x.apk";
        // Both would be saved as base.apk in the same folder, and the second would overwrite the
        // first.
        QTest::newRow("one name twice") << "package:/data/app/a/base.apk\npackage:/data/app/b/base.apk"
                                        << "the phone listed two APKs named base.apk";
    }
    void apk_paths_that_can_be_pulled()
    {
        QFETCH(QString, listing);
        QTEST(apk_paths_problem(apk_paths(listing)), "problem");
    }

    // The earlier copy is moved aside, the new one put in its place, and only then is the old one
    // deleted: a refusal at any point leaves one whole copy in place.
    void replacing_a_package_folder_data()
    {
        QTest::addColumn<QString>("refused"); // which call of the file system refuses
        QTest::addColumn<bool>("done");
        QTest::addColumn<QString>("in_place"); // the content of the package folder afterwards
        QTest::addColumn<QString>("why");
        QTest::addColumn<QString>("warning");
        // {dir} in the texts stands for the temporary folder, whose path is not known until the
        // test runs.
        QTest::newRow("all goes through") << "" << true << "new" << "" << "";
        // Deleting the old copy keeps its undeletable file: the new copy stays, with a warning.
        QTest::newRow("old copy cannot be deleted") << "delete" << true << "new" << ""
                                                    << "the earlier copy could not be deleted: {dir}/.pkg.previous";
        // Nothing has been changed at this point, so the old copy is simply still in its place.
        QTest::newRow("old copy cannot be moved") << "move aside" << false << "old"
                                                  << "cannot move the earlier copy {dir}/pkg aside" << "";
        // The old copy has already been moved aside by now and must be moved back, or no package
        // folder would be left.
        QTest::newRow("new copy cannot be moved in") << "move in" << false << "old"
                                                     << "cannot rename {dir}/.pkg.incoming-1 to {dir}/pkg" << "";
    }
    void replacing_a_package_folder()
    {
        QFETCH(QString, refused);
        QFETCH(QString, why);
        QFETCH(QString, warning);
        QTemporaryDir dir;
        const auto write = [&](const QString& rel, const QByteArray& bytes) {
            QDir(dir.path()).mkpath(QFileInfo(dir.filePath(rel)).path());
            QFile f(dir.filePath(rel));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        write("pkg/base.apk", "old");
        write("pkg/split_config.en.apk", "old");
        write(".pkg.incoming-1/base.apk", "new");
        write(".pkg.incoming-1/split_config.en.apk", "new");
        const QString package_dir = dir.filePath("pkg");
        // Starts from the real operations and exchanges two of them, so that a chosen step can
        // refuse while the others work on real folders.
        FolderOps ops = real_folder_ops();
        ops.rename = [&](const QString& from, const QString& to) {
            // The test for ".incoming" matters: moving the old copy back also has the package
            // folder as its target, and that rename must be let through for the rollback to
            // succeed.
            if ((refused == "move aside" && from == package_dir) || (refused == "move in" && to == package_dir && from.contains(".incoming")))
                return false;
            // Calls a fresh set of the real operations; ops.rename is this lambda itself and would
            // call itself without end.
            return real_folder_ops().rename(from, to);
        };
        ops.remove_tree = [&](const QString& d) {
            if (refused != "delete")
                return real_folder_ops().remove_tree(d);
            // One old file is now gone and the other is still there. Putting this damaged copy
            // back would fail the check of both files below, so the new copy has to stay.
            QFile::remove(d + "/split_config.en.apk"); // what removeRecursively manages before the file it cannot
            return false;
        };
        const FolderReplacement r = replace_package_folder(dir.filePath(".pkg.incoming-1"), package_dir, dir.filePath(".pkg.previous"), ops);
        QTEST(r.done, "done");
        QCOMPARE(r.why, QString(why).replace("{dir}", dir.path()));
        QCOMPARE(r.warning, QString(warning).replace("{dir}", dir.path()));
        QFETCH(QString, in_place);
        // Both files are read, because a mix of old and new or a missing split would not show in
        // base.apk alone.
        for (const char* name : {"/base.apk", "/split_config.en.apk"}) {
            QFile f(package_dir + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), in_place.toLatin1());
        }
        // When the old copy could not be deleted it may remain, and the warning says so. Without a
        // warning nothing may be left of it.
        if (r.done && warning.isEmpty())
            QVERIFY(!QFileInfo::exists(dir.filePath(".pkg.previous")));
    }

    // An earlier copy a replacement could not delete is stale: the next one goes past it.
    void stale_copy_set_aside_does_not_block_the_next_backup()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath("pkg");
        QDir(dir.path()).mkpath(".pkg.previous/stuck");
        QDir(dir.path()).mkpath(".pkg.incoming-1");
        FolderOps ops = real_folder_ops();
        // Refuses just the stale folder. A name such as .pkg.previous-2 does not end in
        // .pkg.previous and is deleted for real.
        ops.remove_tree = [&](const QString& d) { return !d.endsWith(".pkg.previous") && real_folder_ops().remove_tree(d); };
        const FolderReplacement r = replace_package_folder(dir.filePath(".pkg.incoming-1"), dir.filePath("pkg"),
                                                           dir.filePath(".pkg.previous"), ops);
        QVERIFY(r.done);
        // The copy this run replaced was deleted properly. The folder left from before is not a
        // reason to warn again.
        QVERIFY(r.warning.isEmpty());
        QVERIFY(QFileInfo::exists(dir.filePath(".pkg.previous/stuck")));
        // The number 2 is the next free name for setting a copy aside; nothing may remain under it
        // once the run is over.
        QVERIFY(!QFileInfo::exists(dir.filePath(".pkg.previous-2")));
        QVERIFY(!QFileInfo::exists(dir.filePath(".pkg.incoming-1")));
    }
};

// These rules work on text and folders alone, so the tests run without a GUI application object
// and need no display.
QTEST_GUILESS_MAIN(TestAppRules)
#include "test_app_rules.moc"
