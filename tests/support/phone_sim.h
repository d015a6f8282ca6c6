// PhoneSim: drives the simulated phone (tests/sim/phone) from C++ tests.
//
// The simulator is a shell script named `adb` that answers like a real adb client
// with one Android phone behind it. Everything the phone knows lives in a state
// folder (layout in tests/sim/phone/README.md); this class writes and reads that
// folder. Typical use:
//
//     QTemporaryDir dir;
//     PhoneSim phone(dir.path());
//     phone.makePhone("demo");          // a complete Pixel 7 / Android 14
//     phone.setAccountCount(1);
//     phone.activate();                 // BRENVO_SIM_STATE + simulator first on PATH
//     ... run the code under test, which calls `adb` ...
//     QCOMPARE(phone.calls().last(), "shell dumpsys account");
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class PhoneSim
{
public:
    // One rule of the fault file: while it fires, calls whose joined arguments
    // match `glob` (shell pattern) get this answer instead of the normal one.
    struct Fault
    {
        QString glob;
        int exitCode = 1;        // exit status of adb; ignored when passThrough
        QString stderrText;      // written to stderr as is (newlines allowed)
        double delaySeconds = 0; // sleep before answering
        int count = 0;           // how many calls it answers; 0 = every call
        QString stdoutText;      // written to stdout as is
        bool passThrough = false; // after delay and texts, answer normally
    };

    enum BatteryStatus { BatteryUnknown = 1, BatteryCharging = 2, BatteryDischarging = 3,
                         BatteryNotCharging = 4, BatteryFull = 5 };

    explicit PhoneSim(const QString &stateDir);

    QString stateDir() const { return m_dir; }

    // Exit codes of a Fault that only the simulated adb server acts out (the script stand-in
    // exits 255 for them, as platform-tools 35 does).
    static constexpr int CutStream = -1000;     // the stream ends before its exit status
    static constexpr int DropTransport = -1001; // the connection closes in mid-transfer

    // ---- locating and activating the simulator
    // The real client: from now on activate() puts the distribution's adb in front of the phone,
    // through one simulated adb server for the test process (ADB_SERVER_SOCKET, the script off
    // PATH). BRENVO_TEST_REAL_CLIENT=1 in the environment chooses it too.
    static void useRealClient(bool on = true);
    static bool realClient();
    static QString simulatorDir();      // folder of the `adb` script
    static QString adbPath();           // simulatorDir() + "/adb"
    static void prependToPath(const QString &dir);
    void activate() const;              // sets BRENVO_SIM_STATE, simulator first on PATH (or the real client)

    // Writes a complete phone ("demo", "demo-accounts" or "empty") with make_phone.sh (once a
    // profile per test process; later phones are copies of it).
    bool makePhone(const QString &profile = QStringLiteral("demo")) const;

    // ---- device list and adb server
    // Several phones behind one bridge: the phone of `serial` gets a state folder of its own
    // (phones/<serial>, written from `profile`); this object stays the first phone and keeps
    // the bridge's files (device list, calls.log, faults). The serial still has to be listed
    // with setDevices.
    PhoneSim addPhone(const QString &serial, const QString &profile = QStringLiteral("empty")) const;
    // Phones that report one serial: each is a phone of its own in the USB port `usbPath`
    // (phones/<serial>@<usbPath>); list it with setEntries.
    PhoneSim addPhoneAt(const QString &serial, const QString &usbPath,
                        const QString &profile = QStringLiteral("empty")) const;
    void setDevices(const QList<QPair<QString, QString>> &serialAndState);
    // The device list with each entry's USB port ("1-1.4.2"; empty: the simulator's default).
    struct Entry
    {
        QString serial;
        QString state = QStringLiteral("device");
        QString usbPath;
    };
    void setEntries(const QList<Entry> &entries);
    // The transport id the bridge gave the entry (empty before a call listed it). Ids are never
    // used twice: an entry that leaves the list and comes back gets a new one.
    QString transportId(const QString &serial, const QString &usbPath = QString()) const;
    // The entry unplugged and plugged back into its port at once: a new transport id, the rest
    // as it was.
    void replug(const QString &serial, const QString &usbPath = QString());
    void setDevice(const QString &serial, const QString &state = QStringLiteral("device"));
    void clearDevices();
    QList<QPair<QString, QString>> devices() const;
    void setServerRunning(bool running);
    bool isServerRunning() const;

    // ---- properties (getprop)
    void setProperty(const QString &name, const QString &value);
    QString property(const QString &name) const;
    void setAndroidVersion(int sdk);    // ro.build.version.sdk and .release together

    // ---- packages
    void addPackage(const QString &id, const QString &label = QString(),
                    const QString &versionName = QStringLiteral("1.0"), bool system = false,
                    bool enabled = true);
    void removePackage(const QString &id);
    void setPackageEnabled(const QString &id, bool enabled);
    // Flag files of a package: "no_launcher", "ignores_clear_owner", "running",
    // "uninstalled", "label_res", "system", "test_only".
    void setPackageFlag(const QString &id, const QString &flag, bool on = true);
    // Value files of a package: "launcher_activity", "home_activity", "admin_receiver",
    // "activities", "version_code", "target_sdk", "uid", "label", "version_name".
    void setPackageValue(const QString &id, const QString &name, const QString &value);
    QString packageValue(const QString &id, const QString &name) const;
    bool hasPackageFlag(const QString &id, const QString &flag) const;
    bool packageExists(const QString &id) const;    // known to the phone (maybe not for user 0)
    bool isPackageInstalled(const QString &id) const; // installed for user 0
    bool isPackageEnabled(const QString &id) const;
    QString packageVersionName(const QString &id) const;
    QStringList packages() const;                   // ids, listing order
    QStringList packageApkPaths(const QString &id) const;
    bool isRunning(const QString &id) const;

    // ---- device owner, accounts, home app
    void setDeviceOwner(const QString &component);  // empty clears
    QString deviceOwner() const;                    // "pkg/full.Class" or empty
    void setAccountCount(int count);
    int accountCount() const;
    void setHomeActivity(const QString &component); // empty clears
    QString homeActivity() const;
    // A user besides the owner (a second user "410", a work profile "1030", a guest "414"),
    // listed by `dumpsys account` and refusing `dpm set-device-owner`; and an account of it.
    void addUser(int id, const QString &name, const QString &flags);
    void addAccount(const QString &name, int userId = 0);

    // ---- statistics
    void setBattery(int level, int status);
    int batteryLevel() const;
    int batteryStatus() const;
    void setStorage(qint64 totalKb, qint64 usedKb, qint64 availableKb); // the /data mount
    void setDfText(const QString &text);        // replaces every `df` answer; empty = off
    void setMeminfoText(const QString &text);
    void setMemory(qint64 totalKb, qint64 availableKb);

    // ---- phone files: absolute phone paths ("/sdcard/Download/a.txt", "/data/local/tmp/x")
    // or paths relative to /sdcard ("Download/a.txt")
    QString hostPath(const QString &phonePath) const;
    void addFile(const QString &phonePath, const QByteArray &content = QByteArray());
    bool phoneFileExists(const QString &phonePath) const;
    QByteArray phoneFile(const QString &phonePath) const;

    // ---- settings, app-ops, battery optimisation, install verifier
    void setSetting(const QString &ns, const QString &key, const QString &value);
    QString setting(const QString &ns, const QString &key) const; // null QString when unset
    QString appOp(const QString &id, const QString &op) const;
    bool isDeviceIdleWhitelisted(const QString &id) const;
    void setInstallRequiresBypass(bool on);
    // User restrictions in effect for the owner ("no_factory_reset"), as `dumpsys user` lists them.
    void setUserRestrictions(const QStringList &restrictions);
    QStringList userRestrictions() const;

    // ---- faults
    void addFault(const Fault &fault);
    void addFault(const QString &glob, int exitCode, const QString &stderrText,
                  double delaySeconds = 0, int count = 0, const QString &stdoutText = QString());
    void clearFaults();
    QStringList faultRules() const;  // the raw lines still in the fault file

    // ---- what happened
    QStringList calls() const;       // one entry per adb call, arguments joined by spaces
    // The calls made to the phone `serial`, without the device polls and with the "-s {serial} "
    // every phone command carries taken off; a call that does not name `serial` stays whole, so
    // a comparison with the expected commands shows it.
    QStringList phoneCalls(const QString &serial) const;
    // The same for the calls that named their phone by transport id ("-t {id} ").
    QStringList transportCalls(const QString &id) const;
    void clearCalls();
    QStringList reboots() const;     // "normal", "recovery", ... in order
    int rebootCount() const { return reboots().size(); }
    QStringList keyEvents() const;   // keys pressed with `input keyevent`, in order
    QStringList vibrations() const;  // "vibrator 1000" / "vibrator_manager 1000", in order

    // Escapes text for a fault column (backslash, newline, tab).
    static QString escapeFaultText(const QString &text);

private:
    QStringList callsWithPrefix(const QString &prefix) const;
    QString path(const QString &relative) const;
    QString pkgPath(const QString &id, const QString &name = QString()) const;
    QString readText(const QString &relative) const;          // whole file, trailing newline cut
    bool writeText(const QString &relative, const QString &text) const; // atomic replace
    bool removeFile(const QString &relative) const;
    QStringList readLines(const QString &relative) const;
    void touch(const QString &relative) const;
    void ensureBase() const;

    QString m_dir;
};
