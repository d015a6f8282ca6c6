// Backup, restore and APK install against simulated phones.
#include "apps/apps_rig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The file name carries the package id, and the path lies in the package's folder under
// Android/obb, so a backup stores it as obb/main.201.com.example.split.obb and a restore must
// bring it back to this same path.
const QString kObb = "/sdcard/Android/obb/com.example.split/main.201.com.example.split.obb";
// Restores of several packages on a busy build machine take a while: generous limits.
constexpr int kSlow = 120000;
const QString kSave = "/sdcard/Android/data/com.example.split/files/save.dat";

// Parent folders are made first because QFile::open does not create them. An existing file is
// overwritten.
void write_file(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // QVERIFY returns from the function it stands in. A failed open marks the test as failed and
    // leaves this helper, but the calling test runs on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Lists the files below a folder as paths relative to it. Entries are sorted by name at each level
// and a folder is entered where it stands, so "base.apk" comes before "data/files/save.dat" and
// the expected lists must keep that order. Hidden files are left out; a missing folder gives an
// empty list.
QStringList files_below(const QString& dir)
{
    QStringList out;
    const QDir top(dir);
    // The lambda receives itself as `self`, because a lambda declared with auto cannot name itself
    // in its own initializer.
    const auto walk = [&](const auto& self, const QString& d) -> void {
        for (const QFileInfo& fi : QDir(d).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
            if (fi.isDir())
                self(self, fi.filePath());
            else
                out << top.relativeFilePath(fi.filePath());
        }
    };
    walk(walk, dir);
    return out;
}

// A second phone, fresh from the factory, that the program talks to from now on.
struct FreshPhone {
    // Must stay declared before `phone`, which is built from its path. Members are destroyed in
    // reverse order, so the folder also outlives the simulated phone.
    QTemporaryDir dir;
    PhoneSim phone{dir.path()};
    FreshPhone()
    {
        phone.makePhone("empty");
        // Every phone lists its framework among the system packages.
        phone.addPackage("android", "Android System", "14", true);
        phone.setServerRunning(true);
        phone.activate();
    }
};
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name. Each test builds a rig and temporary folders of its own, so the tests do
// not depend on their order.
class TestAppBackup : public QObject {
    Q_OBJECT
private slots:
    // The full round trip: three packages are saved from the first phone and restored onto a
    // second one that lacks them. Both the files that arrive and the commands sent on the way are
    // checked.
    void backup_and_restore_onto_another_phone()
    {
        AppsRig rig;
        rig.phone.addFile(kObb, QByteArray(3000, 'o'));
        rig.phone.addFile(kSave, "level=7\n");
        QVERIFY(rig.load("User Apps"));
        rig.search("com.example.");
        rig.page().select_all_apps();
        QCOMPARE(rig.page().get_selected_packages(), QStringList({"com.example.app", "com.example.kiosk", "com.example.split"}));
        QTemporaryDir out;
        // The answer is laid ready before the call because the backup asks for its folder through
        // a dialog.
        rig.t.dialogs->answer_folder(out.path());
        rig.page().backup_selected_apps();
        QVERIFY(rig.t.wait_for_log("Backup: 3 ok, 0 failed", kSlow));
        QVERIFY(rig.t.log_messages().contains("Backed up: com.example.split (4 apk(s))"));
        QVERIFY(rig.drain_and_show());
        QCOMPARE(rig.t.dialogs->texts("info"), QStringList({"Backed up 3 app(s) to:\n" + out.path()}));
        const QStringList split = files_below(out.filePath("com.example.split"));
        // Four APKs lie at the top, with the shared-storage folders below data and obb. The part
        // of the path after the package id is kept:
        // /sdcard/Android/data/com.example.split/files/save.dat becomes data/files/save.dat.
        QCOMPARE(split, QStringList({"base.apk", "data/files/save.dat", "obb/main.201.com.example.split.obb",
                                     "split_config.arm64_v8a.apk", "split_config.en.apk", "split_config.xxhdpi.apk"}));
        // Pulled beside the package folder first; it becomes the package folder once all arrived.
        // (Through the real client the server pulls file by file into files of its own.)
        if (!PhoneSim::realClient())
            QVERIFY(rig.calls().contains("pull /sdcard/Android/obb/com.example.split/. " + out.filePath(".com.example.split.incoming-1/obb")));
        QVERIFY(!QDir(out.path()).exists(".com.example.split.incoming-1"));
        // The kiosk has no obb or data folder on the phone: none in the backup either.
        QCOMPARE(files_below(out.filePath("com.example.kiosk")), QStringList({"base.apk"}));

        // Built only now, after the backup has ended, because creating it makes the second phone
        // the one the program talks to.
        FreshPhone fresh;
        use_phone(*rig.t.app, "SIM0001"); // taken up by the poll in the program proper
        QVERIFY(!fresh.phone.packageExists("com.example.split"));
        rig.t.dialogs->answer_folder(out.path());
        rig.page().restore_backup();
        QVERIFY(rig.t.wait_for_log("Restore: 3 ok, 0 failed", kSlow));
        QVERIFY(rig.t.wait_for_log("Found 3 apps", kSlow)); // the list is read again afterwards
        QVERIFY(rig.drain_and_show());
        // The box of the backup is still in the list, so the restore's box is the last entry.
        QCOMPARE(rig.t.dialogs->texts("info").last(), QString("Restored 3 app(s)"));
        QCOMPARE(fresh.phone.packageApkPaths("com.example.split").size(), 4);
        QVERIFY(fresh.phone.isPackageInstalled("com.example.app"));
        QCOMPARE(fresh.phone.phoneFile(kObb), QByteArray(3000, 'o'));
        QCOMPARE(fresh.phone.phoneFile(kSave), QByteArray("level=7\n"));
        // This test never adds report.json: it belongs to the phone the rig starts with, so its
        // 12345 bytes can have come here only through the backup and the restore.
        QCOMPARE(fresh.phone.phoneFile("/sdcard/Android/data/com.example.app/files/report.json").size(), 12345);
        const QStringList calls = fresh.phone.phoneCalls("SIM0001");
        // The pattern wants exactly four arguments after -r, one for each APK. All splits must go
        // in with one command; a bypass flag besides the four would make five arguments and not
        // match.
        QCOMPARE(calls.filter(QRegularExpression("^install-multiple -r \\S+ \\S+ \\S+ \\S+$")).size(), 1);
        // The target folder is made before the push. The push names its source as "obb/.", which
        // copies the folder's content; without the dot the files could land one level too deep, in
        // an obb folder inside the target.
        QVERIFY(calls.contains("shell mkdir -p /sdcard/Android/obb/com.example.split"));
        if (!PhoneSim::realClient())
            QVERIFY(calls.contains("push " + out.filePath("com.example.split/obb") + "/. /sdcard/Android/obb/com.example.split"));
        // Verification off for the restore, back on afterwards.
        QCOMPARE(fresh.phone.setting("global", "verifier_verify_adb_installs"), QString("1"));
        // The final value "1" could also be read from a phone whose setting was never touched.
        // This call shows that it really was 0 in between.
        QVERIFY(calls.contains("shell settings put global verifier_verify_adb_installs 0"));
    }

    // A package whose data could not be copied is not backed up: nothing half-filled is left and
    // the closing box says it failed, also when nothing succeeded.
    void failed_data_pull_fails_the_package()
    {
        AppsRig rig;
        QVERIFY(rig.load("User Apps"));
        rig.search("com.example.app");
        rig.page().select_all_apps();
        // Only pulls from the data path are refused. The APK lies elsewhere on the phone and can
        // still arrive, yet the package has to count as failed as a whole.
        rig.phone.addFault("pull /sdcard/Android/data/*", 1, "adb: error: failed to copy: remote I/O error\n", 0, 0);
        QTemporaryDir out;
        rig.t.dialogs->answer_folder(out.path());
        rig.page().backup_selected_apps();
        QVERIFY(rig.t.wait_for_log("Backup: 0 ok, 1 failed", kSlow));
        QVERIFY(rig.drain_and_show());
        const QStringList log = rig.t.log_messages();
        QVERIFY(!log.contains("Backed up: com.example.app (1 apk(s))"));
        // The reason in the log is the client's own error text behind the package name.
        QVERIFY(log.contains("Failed com.example.app: adb: error: failed to copy: remote I/O error"));
        // QDir::Hidden is needed here: a staging folder left behind starts with a dot and would go
        // unnoticed without it.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        QVERIFY(rig.t.dialogs->texts("info").isEmpty());
        QCOMPARE(rig.t.dialogs->texts("warning"),
                 QStringList({"Backed up 0 app(s) to:\n" + out.path() + "\n\n1 app(s) failed: the activity log says why."}));
    }

    // One package that cannot be listed fails alone. The others are still saved, and the phone's
    // own message ends up in the log as the reason.
    void failing_package_listing_names_the_reason()
    {
        AppsRig rig;
        QVERIFY(rig.load("User Apps"));
        rig.search("com.example.");
        rig.page().select_all_apps();
        // The pattern names the kiosk's listing in full, so the listings of the other two packages
        // are answered as usual.
        rig.phone.addFault("shell pm path com.example.kiosk", 1, "cmd: Failure calling service package: Broken pipe (32)\n");
        QTemporaryDir out;
        rig.t.dialogs->answer_folder(out.path());
        rig.page().backup_selected_apps();
        QVERIFY(rig.t.wait_for_log("Backup: 2 ok, 1 failed", kSlow));
        QVERIFY(rig.drain_and_show());
        QVERIFY(rig.t.log_messages().contains("Failed com.example.kiosk: cmd: Failure calling service package: Broken pipe (32)"));
        // The failed package has no folder at all, neither an empty one under its name nor a
        // hidden staging folder.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({"com.example.app", "com.example.split"}));
        // A mixed result gives a single closing box, and it is a warning although two of the three
        // packages were saved.
        QCOMPARE(rig.t.dialogs->texts("warning").size(), 1);
        QVERIFY(rig.t.dialogs->texts("warning").first().startsWith("Backed up 2 app(s) to:"));
    }

    // A second backup holds what the phone has now (a split it dropped is gone), and a second
    // backup cut short by an unplug leaves the first copy as it was.
    void rebackup_replaces_the_copy_only_when_complete()
    {
        AppsRig rig;
        QVERIFY(rig.load("User Apps"));
        rig.search("com.example.split");
        rig.page().select_all_apps();
        QTemporaryDir out;
        // Runs one backup and waits for its own summary. The log keeps the lines of earlier runs,
        // so waiting for the text alone would end at once on the second round. With one such line
        // already there, `before` is 1 and the wait ends at the second.
        const auto backup = [&](const QString& summary) {
            rig.t.dialogs->answer_folder(out.path());
            rig.page().select_all_apps();
            // Counted before the backup starts, so that a run which ends quickly is not missed.
            const int before = int(rig.t.log_messages().filter(summary).size());
            rig.page().backup_selected_apps();
            return TestApp::wait_for([&] { return rig.t.log_messages().filter(summary).size() > before; }, kSlow);
        };
        QVERIFY(backup("Backup: 1 ok, 0 failed"));
        const QString dir = out.filePath("com.example.split");
        QVERIFY(QFile::exists(dir + "/split_config.en.apk"));
        QStringList paths = rig.phone.packageApkPaths("com.example.split");
        const QString dropped = paths.takeLast();
        // Writing the shortened list back makes the phone report three APKs instead of four, as
        // after an update that dropped a split.
        rig.phone.setPackageValue("com.example.split", "apks", paths.join("\n"));
        QVERIFY(backup("Backup: 1 ok, 0 failed"));
        // `dropped` is a path on the phone; section('/', -1) leaves its file name, which is also
        // the name in the backup. Copying new files over the old folder would have left this one
        // behind.
        QVERIFY(!QFile::exists(dir + "/" + dropped.section('/', -1)));
        // Serves below as the reference for the copy that the interrupted run must not change.
        const QStringList kept = files_below(dir);
        QCOMPARE(kept.filter(".apk").size(), 3);

        // base.apk does not match this pattern, so the refusal hits the split files. The text is
        // what adb answers for a device that is gone, and the log is expected to report a
        // disconnected phone rather than a plain copy error.
        rig.phone.addFault("pull *split_config*", 1, "adb: error: failed to get feature set: device '" + rig.serial + "' not found\n", 0, 1);
        QVERIFY(backup("Backup: 0 ok, 1 failed"));
        QVERIFY(rig.t.log_messages().contains("Stopped: phone " + rig.serial + " was disconnected"));
        QCOMPARE(files_below(dir), kept);
        // Neither the staging folder nor a copy set aside may stay beside the package folder.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"com.example.split"}));
    }

    // Two backups of the split app into one folder at once, their pulls interleaved: each pulls
    // into its own folder, both end whole, and the copy left is complete.
    void two_backups_of_one_app_at_once()
    {
        AppsRig rig;
        rig.phone.addFile(kObb, QByteArray(3000, 'o'));
        QVERIFY(rig.load("User Apps"));
        rig.search("com.example.split");
        rig.phone.addFault(PhoneSim::Fault{"pull *", 0, "", 0.3, 0, "", true});
        QTemporaryDir out;
        // The second backup is started without waiting for the first one, which is what makes them
        // overlap. Selection and folder answer are given anew for each.
        for (int i = 0; i < 2; ++i) {
            rig.page().select_all_apps();
            rig.t.dialogs->answer_folder(out.path());
            rig.page().backup_selected_apps();
        }
        // Waits for two summaries, since the first alone would satisfy a plain wait for the text.
        // "Backed up: " lines do not contain "Backup: " and are not counted.
        QVERIFY(TestApp::wait_for([&] { return rig.t.log_messages().filter("Backup: ").size() == 2; }, kSlow));
        QVERIFY(rig.drain_and_show());
        const QStringList log = rig.t.log_messages();
        QCOMPARE(log.filter("Backup: 1 ok, 0 failed").size(), 2);
        QCOMPARE(log.filter("Backed up: com.example.split (4 apk(s))").size(), 2);
        // Both pulled beside each other, each into a folder of its own.
        QVERIFY(rig.calls().contains("pull /sdcard/Android/obb/com.example.split/. " + out.filePath(".com.example.split.incoming-1/obb")));
        // The suffix 2 shows that the runs did overlap: had the first one already ended, its
        // folder would have been renamed away and the number 1 would be free again.
        QVERIFY(rig.calls().contains("pull /sdcard/Android/obb/com.example.split/. " + out.filePath(".com.example.split.incoming-2/obb")));
        QCOMPARE(files_below(out.filePath("com.example.split")),
                 QStringList({"base.apk", "data/files/save.dat", "obb/main.201.com.example.split.obb",
                              "split_config.arm64_v8a.apk", "split_config.en.apk", "split_config.xxhdpi.apk"}));
        // Whichever run ends last replaces the copy of the other, and both must clear away their
        // staging folders and whatever they moved aside.
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"com.example.split"}));
        QCOMPARE(rig.t.dialogs->texts("info").size(), 2);
    }

    // `pm path` naming a folder: nothing is pulled, nothing written outside the chosen folder,
    // and the package fails with the path in its line.
    void apk_path_outside_a_file_fails_the_package()
    {
        AppsRig rig;
        QVERIFY(rig.load("User Apps"));
        rig.search("com.example.");
        rig.page().select_all_apps();
        // The command itself succeeds with exit code 0, so only a look at the path can stop this.
        // /sdcard/Download/.. is /sdcard, and pulling it would fetch the whole shared storage.
        rig.phone.addFault("shell pm path com.example.kiosk", 0, "", 0, 0, "package:/sdcard/Download/..\n");
        QTemporaryDir parent;
        // The chosen folder lies one level down and does not exist yet. Anything written beside it
        // would show up in the listing of `parent` below.
        const QString folder = parent.filePath("backups");
        rig.t.dialogs->answer_folder(folder);
        rig.page().backup_selected_apps();
        QVERIFY(rig.t.wait_for_log("Backup: 2 ok, 1 failed", kSlow));
        QVERIFY(rig.drain_and_show());
        QVERIFY(rig.t.log_messages().contains(
            "Failed com.example.kiosk: the phone listed an APK path that is not a plain .apk file: /sdcard/Download/.."));
        // The path has to be refused before any transfer is tried, not after a pull has gone
        // wrong.
        QVERIFY(rig.calls().filter(QRegularExpression("^pull /sdcard/Download")).isEmpty());
        QCOMPARE(QDir(parent.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList({"backups"}));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList({"com.example.app", "com.example.split"}));
        QCOMPARE(rig.t.dialogs->texts("warning").size(), 1);
    }

    // A pull that answers exit 0 without writing the file does not count as the file.
    void pull_that_leaves_no_file_fails_the_package()
    {
        AppsRig rig;
        QVERIFY(rig.load("User Apps"));
        rig.search("com.example.app");
        rig.page().select_all_apps();
        // Exit code 0 and no message look like success. The backup therefore has to check that the
        // file exists, or it would report a package without its APK as saved.
        rig.phone.addFault("pull /data/app/*", 0, "", 0, 0, "");
        QTemporaryDir out;
        rig.t.dialogs->answer_folder(out.path());
        rig.page().backup_selected_apps();
        QVERIFY(rig.t.wait_for_log("Backup: 0 ok, 1 failed", kSlow));
        // Only the start of the line is compared; the wording of the reason is left open.
        QVERIFY(!rig.t.log_messages().filter(QRegularExpression("^Failed com.example.app: ")).isEmpty());
        QCOMPARE(QDir(out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    }

    // Restores the same folder twice. The first time the data folder holds nothing but a hidden
    // file and must still be pushed; the second time the push is refused.
    void restore_with_failing_data_push_and_hidden_only_data()
    {
        AppsRig rig;
        QTemporaryDir out;
        // An APK is a few lines of text here, from which the simulated phone takes the package
        // name and its other properties.
        const QByteArray apk = "package=com.example.shop\nversion_name=1.0\n";
        write_file(out.filePath("com.example.shop/base.apk"), apk);
        // A check that looks at visible entries only would take this data folder for empty and
        // skip it.
        write_file(out.filePath("com.example.shop/data/.nomedia"), "");
        // What a backup cut short leaves: never taken for a package.
        write_file(out.filePath(".com.example.shop.incoming/base.apk"), apk);
        rig.t.dialogs->answer_folder(out.path());
        rig.page().restore_backup();
        QVERIFY(rig.t.wait_for_log("Restore: 1 ok, 0 failed", kSlow));
        QVERIFY(rig.phone.phoneFileExists("/sdcard/Android/data/com.example.shop/.nomedia"));
        // A second install would mean that the dotted folder had been taken for a package as well.
        QCOMPARE(rig.calls().filter(QRegularExpression("^install")).size(), 1);
        QVERIFY(rig.drain_and_show());

        // The APK still goes in, since only pushes are refused. The package counts as failed all
        // the same, because its data is missing.
        rig.phone.addFault("push *", 1, "adb: error: failed to copy '/tmp/x' to '/sdcard/x': remote couldn't create file: Permission denied\n", 0, 1);
        // Drops the info box of the first restore, which would otherwise break the check below
        // that none was shown.
        rig.t.dialogs->clear();
        rig.t.dialogs->answer_folder(out.path());
        rig.page().restore_backup();
        QVERIFY(rig.t.wait_for_log("Restore: 0 ok, 1 failed", kSlow));
        QVERIFY(rig.drain_and_show());
        QVERIFY(rig.t.log_messages().contains("Failed com.example.shop: adb: error: failed to copy '/tmp/x' to '/sdcard/x': remote couldn't create file: Permission denied"));
        QVERIFY(rig.t.dialogs->texts("info").isEmpty());
        QCOMPARE(rig.t.dialogs->texts("warning"), QStringList({"Restored 0 app(s)\n\n1 app(s) failed: the activity log says why."}));
    }

    // A restore switches install verification off first and on again at the end. When the phone
    // goes away in between, the last step cannot reach it, and the log has to tell the user so.
    void unplug_during_restore_warns_about_verification()
    {
        AppsRig rig;
        QTemporaryDir out;
        write_file(out.filePath("com.example.shop/base.apk"), "package=com.example.shop\nversion_name=1.0\n");
        rig.phone.addFault("install *", 1, "adb: error: failed to get feature set: device '" + rig.serial + "' not found\n", 0, 1);
        rig.t.dialogs->answer_folder(out.path());
        rig.page().restore_backup();
        QVERIFY(rig.t.wait_for_log("Restore: 0 ok, 1 failed", kSlow));
        QVERIFY(rig.t.log_messages().contains("Install verification could not be switched back on"));
    }

    // Each row is one package folder holding a base.apk and a data file, with the number of
    // install commands it may cause and the log line it must end in.
    void restore_refusals_data()
    {
        QTest::addColumn<QString>("folder");   // the package folder's name
        QTest::addColumn<QByteArray>("apk");
        QTest::addColumn<QString>("fault");    // install answer that never changes, "" = none
        QTest::addColumn<bool>("bypass");      // the phone wants the bypass flag
        QTest::addColumn<int>("installs");     // install commands sent
        QTest::addColumn<QString>("logged");
        const QByteArray plain = "package=com.example.shop\nversion_name=1.0\n";
        // The first install is refused and the second, sent with the bypass flag, is accepted: two
        // commands.
        QTest::newRow("bypass once, then in") << "com.example.shop" << plain << "" << true << 2 << "Restore: 1 ok, 0 failed";
        // The same refusal comes back even with the flag. The retry is made once, so the count
        // stops at two and the answer becomes the reason in the log.
        QTest::newRow("bypass never a third time")
            << "com.example.shop" << plain
            << "adb: failed to install base.apk: Failure [INSTALL_FAILED_VERIFICATION_FAILURE: Install not allowed]\n"
            << false << 2
            << "Failed com.example.shop: adb: failed to install base.apk: Failure [INSTALL_FAILED_VERIFICATION_FAILURE: Install not allowed]\n";
        // The APK asks for a split that is not in the folder. Another try with the flag could not
        // help, so one install is sent and the message tells the user what to do.
        QTest::newRow("missing split") << "com.example.split"
                                       << QByteArray("package=com.example.split\nrequired_splits=config.en\n") << ""
                                       << false << 1
                                       << "Failed com.example.split: app requires split APKs but only base.apk was backed up "
                                          "\u2014 re-backup this app";
        // Put into a shell command as it stands, this folder name would run `reboot` on the phone.
        // It has to be refused before any command is built from it, hence no install here and a
        // reboot count of 0 below.
        QTest::newRow("hostile name") << "x; reboot" << plain << "" << false << 0 << "Failed x; reboot: not a package name";
    }
    void restore_refusals()
    {
        QFETCH(QString, folder);
        QFETCH(QByteArray, apk);
        QFETCH(QString, fault);
        QFETCH(bool, bypass);
        QFETCH(int, installs);
        QFETCH(QString, logged);
        AppsRig rig("empty");
        rig.phone.setInstallRequiresBypass(bypass);
        if (!fault.isEmpty())
            rig.phone.addFault("install *", 1, fault, 0, 0, "Performing Streamed Install\n");
        QTemporaryDir out;
        write_file(out.filePath(folder + "/base.apk"), apk);
        // Gives every row something to push, so that the check for missing mkdir and push calls
        // means something.
        write_file(out.filePath(folder + "/data/files/x.txt"), "x");
        rig.t.dialogs->answer_folder(out.path());
        rig.page().restore_backup();
        QVERIFY2(rig.t.wait_for_log(logged, kSlow), qPrintable(rig.t.log_messages().filter("com.example.shop").join(" | ")));
        QVERIFY(rig.t.drain());
        const QStringList calls = rig.calls();
        QCOMPARE(int(calls.filter(QRegularExpression("^install")).size()), installs);
        // The flag belongs on the second try only after the first was refused; last() is that
        // second command.
        if (installs == 2)
            QVERIFY(calls.filter(QRegularExpression("^install")).last().startsWith("install -r --bypass-low-target-sdk-block "));
        // Rows that end in a "Failed" line: no data may be put on the phone for a package that did
        // not go in.
        if (!logged.startsWith("Restore"))
            QVERIFY(calls.filter("mkdir").isEmpty() && calls.filter("push").isEmpty());
        QCOMPARE(rig.phone.rebootCount(), 0);
    }

    // The user may pick the folder of a single package instead of the folder around it, or one
    // that holds no package at all.
    void restore_of_one_package_folder_and_of_nothing()
    {
        AppsRig rig("empty");
        QTemporaryDir out;
        write_file(out.filePath("com.example.shop/base.apk"), "package=com.example.shop\n");
        write_file(out.filePath("com.example.shop/data/.keep"), "");
        QDir().mkpath(out.filePath("com.example.shop/obb")); // empty: skipped
        rig.t.dialogs->answer_folder(out.filePath("com.example.shop"));
        rig.page().restore_backup();
        QVERIFY(rig.t.wait_for_log("Restore: 1 ok, 0 failed", kSlow));
        QVERIFY(rig.t.drain());
        QVERIFY(rig.phone.isPackageInstalled("com.example.shop"));
        // A single APK goes in with `install`; `install-multiple` is for several.
        QVERIFY(rig.calls().contains("install -r " + out.filePath("com.example.shop/base.apk")));
        QVERIFY(rig.calls().filter("/sdcard/Android/obb").isEmpty());

        QTemporaryDir none;
        // A data folder without any APK beside it does not make a package.
        QDir().mkpath(none.filePath("com.example.shop/data"));
        rig.t.dialogs->answer_folder(none.path());
        rig.page().restore_backup();
        // Read straight after the call, without a wait: with nothing to restore, the box appears
        // before the call returns.
        QCOMPARE(rig.t.dialogs->texts("info").last(), QString("No backup packages found."));
    }

    // Several files picked in one dialog are separate apps, each installed and logged by itself.
    void install_picked_apk_files()
    {
        AppsRig rig("empty");
        rig.phone.setInstallRequiresBypass(true);
        QTemporaryDir dir;
        write_file(dir.filePath("shop.apk"), "package=com.example.shop\n");
        write_file(dir.filePath("old.apk"), "package=com.example.old\ntarget_sdk=22\n");
        rig.t.dialogs->answer_files({dir.filePath("shop.apk"), dir.filePath("old.apk")});
        rig.page().install_apk_file();
        QVERIFY(rig.t.wait_for_log("Installed: shop.apk", kSlow));
        QVERIFY(rig.t.wait_for_log("Installed: old.apk", kSlow));
        QVERIFY(rig.t.drain());
        // Two files with two tries each, one plain and one with the bypass flag, make four
        // commands.
        QCOMPARE(rig.calls().filter(QRegularExpression("^install")).size(), 4);
        QVERIFY(rig.phone.isPackageInstalled("com.example.old"));
    }
};

// The page under test needs a GUI application object, which this macro creates. The moc file is
// included below because a class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestAppBackup)
#include "test_app_backup.moc"
