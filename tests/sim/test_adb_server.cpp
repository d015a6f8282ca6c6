// The distribution's adb client against the simulated adb server: every service the program's
// commands reach, what the client sent for it, and what it made of the answer (the texts and
// the exit status a packaged user's program sees).
#include "support/adb_server_rig.h"
#include "support/phone_sim.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
const QString kSerial = "28141FDH2000AB"; // the demo phone's USB serial

struct Run {
    // Stays -1 when the client did not start, ran out of time or crashed. No case expects -1, so
    // each of these fails the row.
    int exit = -1;
    QString out;
    QString err;
};

// One row of the table: a phone prepared, a client run, and what must hold afterwards. The rows
// are brace-initialised, so the order of the fields matters and a new one belongs at the end, with
// a default.
struct Case {
    const char* name;
    std::function<void(PhoneSim&, const QString& scratch)> prepare;
    QStringList args;                // after "adb"; "{scratch}" is the test's folder
    int exit;
    QString out;                     // stdout must contain it (exactly, when `exactOut`)
    QString err;                     // stderr must contain it
    // Each entry is matched as a piece of the log, not as a whole request: "exec:cmd package
    // install-create -S " leaves the size open. An empty list demands nothing.
    QStringList requests;            // requests the client must have sent, in this order
    // Runs after the client has ended, and the text it returns becomes the failure message.
    std::function<QString(PhoneSim&, const QString& scratch)> check; // empty string: fine
    bool exactOut = false;
};

// Must return void, because QVERIFY leaves a function with a bare return. A failed open marks the
// test as failed, but the caller carries on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that is absent reads as empty, so a pull that wrote nothing fails its content check,
    // and a log that was never written counts as no requests sent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Run runAdb(const QStringList& args)
{
    QProcess p;
    p.start(AdbServerRig::realAdbPath(), args);
    Run r;
    // Waits up to two minutes. On a timeout or a failed start the untouched Run goes back, and the
    // destructor of QProcess kills a client that still runs.
    if (!p.waitForFinished(120000))
        return r;
    // The exit code means something only after a normal exit; a crash is mapped to -1.
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}
// For rows that take the demo phone as it is; `fine` is its counterpart for rows with nothing to
// check beyond the client's answer.
const auto nothing = [](PhoneSim&, const QString&) {};
const auto fine = [](PhoneSim&, const QString&) { return QString(); };

// Two phones that report one serial, in the ports 1-1.2 and 1-1.4 (transport ids 1 and 2 on a
// fresh bridge); the second is a Moto G with a file of its own.
void twoInPorts(PhoneSim& p, const QString&)
{
    // Listed with port 1-1.4 first, yet the cases below reach that phone with -t 2: the ids do not
    // follow the order of this list.
    p.setEntries({{kSerial, "device", "1-1.4"}, {kSerial, "device", "1-1.2"}});
    p.addPhoneAt(kSerial, "1-1.2");
    // Kept so that the changes below go to this phone only; the serial alone would name both. The
    // differing model and file let a case tell which phone answered.
    PhoneSim second = p.addPhoneAt(kSerial, "1-1.4");
    second.setProperty("ro.product.model", "Moto G");
    second.addFile("/sdcard/Download/only-here.txt", "port 1-1.4\n");
}

// Called once to name the rows and again for each row that runs, which then picks its case by
// index. The list therefore has to come out the same on every call: no entry may depend on time,
// chance or an earlier row.
QList<Case> cases()
{
    // The prefix of most rows. What follows it is spelled QStringList{...} because operator+
    // cannot take a bare braced list.
    const QStringList s{"-s", kSerial};
    // Some expected values are derived from what a row writes. In "streamed install" the -S 42 is
    // the size of shop.apk: 25 bytes for the package line and 17 for the version line, newlines
    // included. Changing that text changes the request. In "devices -l" the nine spaces come from
    // the client padding the serial to 22 columns and adding one: 14 characters, 8 of padding, 1
    // separator.
    return {
        {"version", nothing, {"start-server"}, 0, "", "", {"host:version"}, fine},
        {"devices", nothing, {"devices"}, 0, "List of devices attached\n" + kSerial + "\tdevice\n\n", "", {"host:devices"}, fine, true},
        {"devices -l", nothing, {"devices", "-l"}, 0,
         kSerial + "         device usb:1-1 product:panther model:Pixel_7 device:panther transport_id:1\n", "", {"host:devices-l"}, fine},
        {"shell by serial", nothing, s + QStringList{"shell", "getprop", "ro.product.model"}, 0, "Pixel 7\n", "",
         {"host-serial:" + kSerial + ":features", "host:tport:serial:" + kSerial, "shell,v2,"}, fine, true},
        {"shell streams and status", nothing, s + QStringList{"shell", "echo out; echo oops >&2; exit 3"}, 3, "out\n", "oops\n", {}, fine, true},
        {"shell by transport id", nothing, {"-t", "1", "shell", "echo", "hi"}, 0, "hi\n", "",
         {"host-transport-id:1:features", "host:transport-id:1"}, fine, true},
        {"unknown serial", nothing, {"-s", "NOPE", "shell", "true"}, 1, "", "device 'NOPE' not found", {}, fine},
        {"two phones, no -s", [](PhoneSim& p, const QString&) { p.setDevices({{kSerial, "device"}, {"R5CT0000", "device"}}); },
         {"shell", "true"}, 1, "", "more than one device/emulator", {}, fine},
        {"two phones, -s one", [](PhoneSim& p, const QString&) { p.setDevices({{kSerial, "device"}, {"R5CT0000", "device"}}); },
         {"-s", "R5CT0000", "shell", "echo", "two"}, 0, "two\n", "", {}, fine, true},
        {"one serial listed twice", [](PhoneSim& p, const QString&) { p.setDevices({{kSerial, "device"}, {kSerial, "device"}}); },
         s + QStringList{"shell", "true"}, 1, "", "more than one device", {}, fine},
        {"no phone", [](PhoneSim& p, const QString&) { p.clearDevices(); }, {"shell", "true"}, 1, "", "no devices/emulators found", {}, fine},
        {"offline", [](PhoneSim& p, const QString&) { p.setDevice(kSerial, "offline"); }, s + QStringList{"shell", "true"}, 1, "", "device offline", {}, fine},
        {"unauthorized", [](PhoneSim& p, const QString&) { p.setDevice(kSerial, "unauthorized"); }, s + QStringList{"shell", "true"}, 1, "",
         "device unauthorized.\nThis adb server's $ADB_VENDOR_KEYS is not set", {}, fine},
        {"-t reaches the phone in its port", twoInPorts, {"-t", "2", "shell", "getprop", "ro.product.model"}, 0, "Moto G\n", "",
         {"host-transport-id:2:features", "host:transport-id:2"}, fine, true},
        {"-s of a serial in two ports", twoInPorts, s + QStringList{"shell", "true"}, 1, "", "more than one device", {}, fine},
        {"-t pulls from the phone in its port", twoInPorts, {"-t", "2", "pull", "/sdcard/Download/only-here.txt", "{scratch}/c.txt"}, 0,
         "1 file pulled", "", {}, [](PhoneSim&, const QString& d) { return readFile(d + "/c.txt") == "port 1-1.4\n" ? QString() : "not the port's file"; }},
        {"-t of a port's path", twoInPorts, {"-t", "2", "get-devpath"}, 0, "1-1.4\n", "", {"host-transport-id:2:get-devpath"}, fine, true},
        // Unplugged and plugged back: a new transport, and the old id reaches nothing.
        {"-t of a replugged phone's old id", [](PhoneSim& p, const QString& d) {
             twoInPorts(p, d);
             // Lists both phones while they sit in their ports, before one is replugged. The check
             // then expects id 3 for the returned phone, the next after 1 and 2, while the client
             // still asks for id 1.
             QCOMPARE(runAdb({"devices"}).exit, 0);
             p.replug(kSerial, "1-1.2");
         },
         {"-t", "1", "shell", "true"}, 1, "", "no device with transport id '1'", {},
         [](PhoneSim& p, const QString&) { return p.transportId(kSerial, "1-1.2") == "3" ? QString() : "new id " + p.transportId(kSerial, "1-1.2"); }},
        {"unknown transport id", nothing, {"-t", "9", "shell", "true"}, 1, "", "no device with transport id '9'", {}, fine},
        {"service the phone refuses", nothing, s + QStringList{"root"}, 1, "", "closed", {}, fine},
        {"streamed install", [](PhoneSim&, const QString& d) { writeFile(d + "/shop.apk", "package=com.example.shop\nversion_name=2.5\n"); },
         s + QStringList{"install", "-r", "{scratch}/shop.apk"}, 0, "Performing Streamed Install\nSuccess\n", "",
         {"exec:cmd package 'install' '-r' -S 42"},
         [](PhoneSim& p, const QString&) { return p.packageVersionName("com.example.shop") == "2.5" ? QString() : "not installed"; }, true},
        {"streamed install refused", [](PhoneSim&, const QString& d) { writeFile(d + "/old.apk", "package=com.example.old\ntarget_sdk=21\n"); },
         s + QStringList{"install", "{scratch}/old.apk"}, 1, "",
         "adb: failed to install {scratch}/old.apk: Failure [INSTALL_FAILED_DEPRECATED_SDK_VERSION: App package must target at least SDK version 23, but found 21]",
         {}, [](PhoneSim& p, const QString&) { return p.packageExists("com.example.old") ? "installed all the same" : QString(); }},
        {"split set", [](PhoneSim&, const QString& d) {
             // The base names config.en as required, and the second file supplies it. The next
             // case sends this same base alone and expects the missing-split failure.
             writeFile(d + "/base.apk", "package=com.example.duo\nrequired_splits=config.en\n");
             writeFile(d + "/split_config.en.apk", "package=com.example.duo\nsplit=config.en\n");
         },
         s + QStringList{"install-multiple", "-r", "{scratch}/base.apk", "{scratch}/split_config.en.apk"}, 0, "Success\n", "",
         {"exec:cmd package install-create -S ", "exec:cmd package install-write -S ", "exec:cmd package install-commit "},
         [](PhoneSim& p, const QString&) { return p.packageApkPaths("com.example.duo").size() == 2 ? QString() : "splits missing"; }},
        {"split set missing a split", [](PhoneSim&, const QString& d) { writeFile(d + "/base.apk", "package=com.example.duo\nrequired_splits=config.en\n"); },
         s + QStringList{"install-multiple", "{scratch}/base.apk"}, 1, "", "adb: failed to finalize session\nFailure [INSTALL_FAILED_MISSING_SPLIT", {}, fine},
        {"push", [](PhoneSim&, const QString& d) { writeFile(d + "/note.txt", "hello phone\n"); },
         s + QStringList{"push", "{scratch}/note.txt", "/sdcard/Download/note2.txt"}, 0, "1 file pushed", "", {"sync:", "SEND /sdcard/Download/note2.txt,"},
         [](PhoneSim& p, const QString&) { return p.phoneFile("/sdcard/Download/note2.txt") == "hello phone\n" ? QString() : "not on the phone"; }},
        {"pull", [](PhoneSim& p, const QString&) { p.addFile("/sdcard/Download/a.bin", QByteArray(200000, 'x')); },
         s + QStringList{"pull", "/sdcard/Download/a.bin", "{scratch}/a.bin"}, 0, "1 file pulled", "", {"sync:", "RECV /sdcard/Download/a.bin"},
         [](PhoneSim&, const QString& d) { return readFile(d + "/a.bin") == QByteArray(200000, 'x') ? QString() : "content differs"; }},
        {"pull a folder", nothing, s + QStringList{"pull", "/sdcard/Android/obb/com.example.split", "{scratch}/obb"}, 0, "1 file pulled", "", {},
         [](PhoneSim&, const QString& d) { return QDir(d + "/obb").entryList(QDir::Files).size() == 1 ? QString() : "obb file missing"; }},
        // adb 29 prints the errors of push and pull on stdout (later clients on stderr).
        {"pull of a missing file", nothing, s + QStringList{"pull", "/sdcard/none.txt", "{scratch}/x"}, 1,
         "adb: error: failed to stat remote object '/sdcard/none.txt': No such file or directory", "", {}, fine},
        {"pull of a private folder", nothing, s + QStringList{"pull", "/data/data/com.example.app", "{scratch}/x"}, 1, "Permission denied", "", {}, fine},
        {"reboot", nothing, s + QStringList{"reboot"}, 0, "", "", {"reboot:"},
         [](PhoneSim& p, const QString&) { return p.reboots() == QStringList{"normal"} ? QString() : p.reboots().join(','); }},
        {"reboot to recovery", nothing, s + QStringList{"reboot", "recovery"}, 0, "", "", {"reboot:recovery"},
         [](PhoneSim& p, const QString&) { return p.reboots() == QStringList{"recovery"} ? QString() : p.reboots().join(','); }},
        {"kill-server keeps it running", nothing, {"kill-server"}, 0, "", "", {"host:kill"}, fine},
        {"connect exits 0 when it failed", nothing, {"connect", "192.0.2.7:5555"}, 0, "failed to connect to '192.0.2.7:5555'", "", {"host:connect:192.0.2.7:5555"}, fine},
        {"a fault of the script, relayed", [](PhoneSim& p, const QString&) { p.addFault("shell getprop*", 1, "oops\n", 0, 1); },
         s + QStringList{"shell", "getprop", "ro.product.model"}, 1, "", "oops\n", {}, fine, true},
        // adb 29 reports a stream that ends before its exit packet as a success with no output.
        {"stream cut before its exit packet", [](PhoneSim& p, const QString&) { p.addFault("shell getprop*", PhoneSim::CutStream, "", 0, 1); },
         s + QStringList{"shell", "getprop", "ro.product.model"}, 0, "", "", {}, fine, true},
        {"install cut after Success", [](PhoneSim& p, const QString& d) {
             writeFile(d + "/shop.apk", "package=com.example.shop\n");
             // The client sees Success and exits 0, but the check wants the package absent: the
             // client's word is no proof of an install.
             p.addFault("install *", PhoneSim::CutStream, "", 0, 1, "Success\n");
         },
         s + QStringList{"install", "{scratch}/shop.apk"}, 0, "Success\n", "", {},
         [](PhoneSim& p, const QString&) { return p.packageExists("com.example.shop") ? "installed although cut" : QString(); }},
        {"transport closed mid-install", [](PhoneSim& p, const QString& d) {
             // 3 MiB of filler in place of a package description, so that there is a long transfer
             // to interrupt. The row asks only for status 1 and the start of the error message.
             writeFile(d + "/big.apk", QByteArray(3 * 1024 * 1024, 'z'));
             p.addFault("install *", PhoneSim::DropTransport, "", 0, 1);
         },
         s + QStringList{"install", "{scratch}/big.apk"}, 1, "", "adb: failed to install", {}, fine},
        {"transport closed mid-pull", [](PhoneSim& p, const QString&) {
             // Larger than one sync DATA chunk, which holds at most 64 KiB: 300000 bytes take at
             // least five. Both expected texts are empty, so only the exit status 1 is tested.
             p.addFile("/sdcard/Download/b.bin", QByteArray(300000, 'y'));
             p.addFault("pull *", PhoneSim::DropTransport, "", 0, 1);
         },
         s + QStringList{"pull", "/sdcard/Download/b.bin", "{scratch}/b.bin"}, 1, "", "", {}, fine},
    };
}

} // namespace

// Starts the real client as a child process in every test, against a PhoneSim made afresh each
// time. The table covers one client at a time; the two tests after it cover the listing across a
// replug and clients that overlap.
class TestAdbServer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A failure here keeps Qt Test from running any of the tests, so a missing client gives
        // one clear message instead of a failure for each row.
        QVERIFY2(!AdbServerRig::realAdbPath().isEmpty(), "the adb package is not installed (make test-deps installs it)");
        PhoneSim::useRealClient();
    }

    void client_against_server_data()
    {
        // A row carries just its position in cases(); the name is what Qt Test prints and what
        // selects a single row on the command line.
        QTest::addColumn<int>("index");
        const QList<Case> all = cases();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].name) << i;
    }

    void client_against_server()
    {
        QFETCH(int, index);
        const Case c = cases().at(index);
        // Declared before the phone, so it is destroyed after it: the folder outlasts the
        // simulation that lives in it. Phone and scratch get separate subfolders, so files of a
        // case do not mix with the phone's own.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        PhoneSim phone(dir.path() + "/phone");
        QVERIFY(phone.makePhone("demo"));
        phone.activate();
        const QString scratch = dir.path() + "/scratch";
        QDir().mkpath(scratch);
        // Comes after activate() because a prepare step may run the client itself, as the replug
        // case does.
        c.prepare(phone, scratch);
        // Has to come after prepare and before the run under test. Otherwise a request sent
        // earlier, such as the listing in the replug case, could satisfy c.requests.
        QFile::remove(AdbServerRig::instance().requestLog());

        QStringList args;
        // replace() works in place and the case is const, hence the copy.
        for (const QString& a : c.args)
            args << QString(a).replace("{scratch}", scratch);
        const Run r = runAdb(args);
        // The two outputs go in with one arg() call, so a %4 that happened to be in stdout is not
        // taken for the place of stderr.
        const QString context = QString("adb %1\nexit %2\nstdout: %3\nstderr: %4").arg(args.join(' ')).arg(r.exit).arg(r.out, r.err);
        QVERIFY2(r.exit == c.exit, qPrintable(context));
        // An empty `out` without exactOut accepts any output, since every string contains the
        // empty one. To demand silence a row has to set exactOut.
        if (c.exactOut)
            QVERIFY2(r.out == c.out, qPrintable(context));
        else
            QVERIFY2(r.out.contains(c.out), qPrintable(context));
        // Always a containment test, so an empty `err` does not require stderr to be empty. The
        // placeholder is filled in here too, because install errors quote the path of the file.
        QVERIFY2(r.err.contains(QString(c.err).replace("{scratch}", scratch)), qPrintable(context));

        const QString requests = QString::fromUtf8(readFile(AdbServerRig::instance().requestLog()));
        // Each search starts where the last match ended. With "host:version" found at 0, the next
        // begins at 12. Other requests may lie between two wanted ones, but a swapped pair fails,
        // and a text wanted twice must occur twice.
        qsizetype at = 0;
        for (const QString& want : c.requests) {
            const qsizetype found = requests.indexOf(want, at);
            QVERIFY2(found >= 0, qPrintable(QString("request \"%1\" not sent in order; sent:\n%2").arg(want, requests)));
            at = found + want.size();
        }
        const QString problem = c.check(phone, scratch);
        QVERIFY2(problem.isEmpty(), qPrintable(problem + "\n" + context));
    }

    // The listing the client prints is the script's, ports and transport ids included, also
    // after a phone was plugged back in (a new id) and while ids are being handed out.
    void long_listing_is_the_scripts()
    {
        QTemporaryDir dir;
        PhoneSim phone(dir.path());
        QVERIFY(phone.makePhone("demo"));
        phone.activate();
        twoInPorts(phone, QString());
        // Replaces the list set by twoInPorts with the same two phones and two entries that have
        // no port. Four ids are then in use, which is why the replugged phone is expected at 5
        // further down.
        phone.setEntries({{kSerial, "device", "1-1.4"}, {kSerial, "device", "1-1.2"}, {"R5CT0000", "unauthorized", ""},
                          {"192.168.1.20:5555", "device", ""}});
        // Runs the script directly through the shell, without client or server, to get the listing
        // to compare with. The text for a timeout matches no listing, so a hung script cannot pass
        // for an empty one.
        const auto script = [] {
            QProcess p;
            p.start("/bin/sh", {PhoneSim::adbPath(), "devices", "-l"});
            return p.waitForFinished(120000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString("(no answer)");
        };
        const Run first = runAdb({"devices", "-l"});
        QCOMPARE(first.exit, 0);
        // Looks for the port and the id separately, so it does not tie them to one line; the
        // comparison with the script's text does that.
        QVERIFY2(first.out.contains(kSerial + "         device usb:1-1.4 product:") && first.out.contains("transport_id:2\n"), qPrintable(first.out));
        QCOMPARE(first.out, script());
        phone.replug(kSerial, "1-1.2");
        const Run second = runAdb({"devices", "-l"});
        // The space after the port and the newline after the id end the match, so a port 1-1.20 or
        // an id 50 would not pass.
        QVERIFY2(second.out.contains("usb:1-1.2 ") && second.out.contains("transport_id:5\n"), qPrintable(second.out));
        QCOMPARE(second.out, script());
    }

    // Many clients at once: each connection has a handler of its own, none waits for another.
    void many_clients_at_once()
    {
        QTemporaryDir dir;
        PhoneSim phone(dir.path());
        QVERIFY(phone.makePhone("demo"));
        // Matches the six clients with an odd index. Its status is 0, so they must succeed like
        // the others.
        phone.addFault("shell sleep*", 0, "", 1, 0);
        phone.activate();
        QList<QProcess*> clients;
        for (int i = 0; i < 12; ++i) {
            // Owned by the test object, so the processes are still cleaned up when a QVERIFY below
            // returns early.
            auto* p = new QProcess(this);
            // start() does not wait for the client to end. All twelve are launched before the
            // first wait, which is what makes them overlap; waiting inside this loop would run
            // them one by one.
            p->start(AdbServerRig::realAdbPath(), {"-s", kSerial, "shell", i % 2 ? "sleep 0" : "getprop ro.product.model"});
            clients << p;
        }
        for (QProcess* p : clients) {
            QVERIFY(p->waitForFinished(120000));
            QCOMPARE(p->exitCode(), 0);
            p->deleteLater();
        }
        // One recorded call per client: none was lost or run twice, and the features query that
        // goes before a shell request does not count as a call.
        QCOMPARE(phone.calls().size(), 12);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code has to be included at
// the end, after the definition.
QTEST_MAIN(TestAdbServer)
#include "test_adb_server.moc"
