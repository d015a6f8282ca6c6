/*
 * Keeps a simulated phone as a folder of small text files and flag files, with the phone's own
 * file system under "fs". Setters change those files and query methods read them afresh, so two
 * objects on one folder act on the same phone. Setters that read a list and write it back hold
 * StateLock over both steps; the query methods take no lock. activate() points the process
 * environment at one phone, either by putting the adb script on PATH or by steering the server of
 * AdbServerRig for the real client.
 */
#include "phone_sim.h"

#include "adb_server_rig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QMutex>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

#ifndef BRENVO_SIM_PHONE_DIR
// Without the CMake definition: tests/support/../sim/phone relative to this file.
#define BRENVO_SIM_PHONE_DIR ""
#endif

namespace {

// Holds the simulator's exclusive lock ($STATE/lock) while state is changed,
// the same lock the shell side takes with flock(1).
class StateLock
{
public:
    // Waits until the lock is free. Each object opens the file anew, and flock() treats separate
    // opens as rivals even within one thread, so a method that holds a StateLock must not call
    // another that takes one on the same folder: it would wait for ever. The file helpers below
    // take none and can be called under it.
    explicit StateLock(const QString &dir)
    {
#ifdef Q_OS_UNIX
        const QByteArray p = QFile::encodeName(dir + QStringLiteral("/lock"));
        // O_CLOEXEC keeps the descriptor out of programs started meanwhile, since an inherited
        // copy could hold the lock open.
        m_fd = ::open(p.constData(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
#else
        Q_UNUSED(dir);
#endif
    }
    ~StateLock()
    {
#ifdef Q_OS_UNIX
        if (m_fd >= 0) {
            ::flock(m_fd, LOCK_UN);
            ::close(m_fd);
        }
#endif
    }
    StateLock(const StateLock &) = delete;
    StateLock &operator=(const StateLock &) = delete;

private:
    // Stays -1 when nothing was opened, and the destructor then has nothing to release.
    int m_fd = -1;
};

QString releaseForSdk(int sdk)
{
    switch (sdk) {
    case 29: return QStringLiteral("10");
    case 30: return QStringLiteral("11");
    case 31:
    case 32: return QStringLiteral("12");
    case 33: return QStringLiteral("13");
    // API levels 31 and 32 share release 12, which is why the levels are listed; from 33 on, the
    // release is the level minus 20, as the default also gives for 36: "16".
    case 34: return QStringLiteral("14");
    case 35: return QStringLiteral("15");
    default: return QString::number(sdk - 20);
    }
}

// 22 characters of url-safe base64, stable for the same seed (the random-looking
// parts of /data/app paths).
QString pathToken(const QString &seed)
{
    // SHA-1 yields 20 bytes; the first 16 make 24 base64 characters, of which the last two are '='
    // padding. Dropping these leaves 22, and the path template in addPackage() puts its own "=="
    // behind them.
    const QByteArray h = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(h.left(16).toBase64(QByteArray::Base64UrlEncoding
                                                   | QByteArray::OmitTrailingEquals));
}

} // namespace

PhoneSim::PhoneSim(const QString &stateDir)
    : m_dir(QDir(stateDir).absolutePath())
{
    // Only creates what is missing, so opening an existing state folder keeps the phone in it.
    ensureBase();
}

// ------------------------------------------------------------------ locating

QString PhoneSim::simulatorDir()
{
    QString dir = QString::fromUtf8(BRENVO_SIM_PHONE_DIR);
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../sim/phone");
    // absolutePath() also folds away "..", so the result can be compared as text with PATH
    // entries, as activate() does.
    return QDir(dir).absolutePath();
}

QString PhoneSim::adbPath()
{
    return simulatorDir() + QStringLiteral("/adb");
}

void PhoneSim::prependToPath(const QString &dir)
{
    const QString native = QDir::toNativeSeparators(QDir(dir).absolutePath());
    const QChar sep = QDir::listSeparator();
    QStringList parts = QString::fromLocal8Bit(qgetenv("PATH")).split(sep, Qt::SkipEmptyParts);
    // Removing the folder first moves it to the front and keeps repeated calls from piling up
    // entries: "/a:/sim" becomes "/sim:/a".
    parts.removeAll(native);
    parts.prepend(native);
    qputenv("PATH", parts.join(sep).toLocal8Bit());
}

namespace {
int g_realClient = -1; // -1: as the environment says
}

void PhoneSim::useRealClient(bool on)
{
    g_realClient = on ? 1 : 0;
}

bool PhoneSim::realClient()
{
    // The variable is read at the first question only and the answer kept, so changing it later
    // has no effect; useRealClient() overrides the answer at any time.
    if (g_realClient < 0)
        g_realClient = qEnvironmentVariable("BRENVO_TEST_REAL_CLIENT") == QLatin1String("1") ? 1 : 0;
    return g_realClient == 1;
}

void PhoneSim::activate() const
{
    // The environment belongs to the whole process, so the phone activated last is the one that
    // programs started from now on will see.
    qputenv("BRENVO_SIM_STATE", QFile::encodeName(m_dir));
    if (!realClient()) {
        // Undoes what an earlier activation with the real client exported.
        qunsetenv("ADB_SERVER_SOCKET");
        prependToPath(simulatorDir());
        return;
    }
    AdbServerRig& rig = AdbServerRig::instance();
    QString error;
    // Ends the test process: with the real client chosen there is no falling back to the script.
    if (!rig.ensureStarted(&error))
        qFatal("%s", qPrintable(error));
    // Comes after ensureStarted(), which creates the folder this pointer is written into, and
    // before the socket is exported to clients.
    rig.pointAt(m_dir);
    qputenv("ADB_SERVER_SOCKET", rig.socketSpec().toLatin1());
    // The script must not shadow the distribution's client.
    const QString script = QDir::toNativeSeparators(simulatorDir());
    // An earlier activation without the real client may have put the script's folder on PATH
    // through prependToPath().
    QStringList parts = qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    parts.removeAll(script);
    qputenv("PATH", parts.join(QDir::listSeparator()).toLocal8Bit());
}

namespace {
// Runs sh with the arguments passed as a list, so paths need no quoting. True only for a normal
// exit with code 0; a failed start, a crash or more than 60 seconds gives false. What the script
// writes to standard error appears in the test's own output.
bool runShell(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral("sh"), args);
    if (!p.waitForFinished(60000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}
} // namespace

// Fills this phone's folder from the profile's template. In the shell command at the end, "$1" is
// this phone's folder and "$2" the template; the steps are joined with && so that the first
// failure stops the rest, and the "made" flag is deleted from the copy. Whatever was in the folder
// is lost, so settings, packages and faults are to be made after this call, not before.
bool PhoneSim::makePhone(const QString &profile) const
{
    // make_phone.sh runs a few hundred small programs (a second or two on a loaded machine), and
    // a test process makes many phones of few profiles: each profile is written once, into a
    // folder of the process, and copied from there. The phone holds no path of its own folder.
    static QMutex mutex;
    // Static, so the templates are shared by all phones of the process and deleted at its normal
    // exit.
    static QTemporaryDir templates(QDir::tempPath() + QStringLiteral("/brenvo-phones-XXXXXX"));
    // Held through the copy too, so a second thread neither makes the same template twice nor
    // copies one half made.
    QMutexLocker lock(&mutex);
    const QString made = templates.path() + QLatin1Char('/') + profile;
    // The flag is written only after the script has succeeded; a template left by a failed run
    // lacks it and is made again.
    if (!QFileInfo::exists(made + QStringLiteral("/made"))) {
        if (!templates.isValid() || !runShell({simulatorDir() + QStringLiteral("/make_phone.sh"), made, profile}))
            return false;
        QFile flag(made + QStringLiteral("/made"));
        if (!flag.open(QIODevice::WriteOnly))
            return false;
    }
    // As make_phone.sh does: the folder itself is kept (a test may hold it open), its contents replaced.
    return runShell({QStringLiteral("-c"),
                     QStringLiteral("mkdir -p \"$1\" && find \"$1\" -mindepth 1 -maxdepth 1 -exec rm -rf {} + "
                                    "&& cp -a \"$2/.\" \"$1/\" && rm -f \"$1/made\""),
                     QStringLiteral("sh"), m_dir, made});
}

// ------------------------------------------------------------------ file helpers

QString PhoneSim::path(const QString &relative) const
{
    return m_dir + QLatin1Char('/') + relative;
}

// Gives a path relative to the state folder: "packages/org.app" for an empty name,
// "packages/org.app/label" for the name "label". It therefore fits readText(), writeText() and
// removeFile(), which put the state folder in front.
QString PhoneSim::pkgPath(const QString &id, const QString &name) const
{
    QString p = QStringLiteral("packages/") + id;
    if (!name.isEmpty())
        p += QLatin1Char('/') + name;
    return p;
}

void PhoneSim::ensureBase() const
{
    QDir d;
    d.mkpath(m_dir);
    d.mkpath(path(QStringLiteral("packages")));
    d.mkpath(path(QStringLiteral("fs/storage/emulated/0")));
    d.mkpath(path(QStringLiteral("fs/data/local/tmp")));
    d.mkpath(path(QStringLiteral("fs/proc")));
    const QString link = path(QStringLiteral("fs/sdcard"));
    // The link target is relative, so the link still works when the tree is copied elsewhere. Both
    // tests are needed: exists() follows links and reports a dangling one as missing, and creating
    // the link over it would fail.
    if (!QFileInfo(link).isSymLink() && !QFileInfo::exists(link))
        QFile::link(QStringLiteral("storage/emulated/0"), link);
    // Opening for writing would empty an existing log, so this is done only when there is none.
    if (!QFileInfo::exists(path(QStringLiteral("calls.log")))) {
        QFile f(path(QStringLiteral("calls.log")));
        f.open(QIODevice::WriteOnly);
    }
}

// Drops one newline at the end, the one writeText() adds, so a text written without a final
// newline reads back unchanged. Gives a null string when the file cannot be opened.
QString PhoneSim::readText(const QString &relative) const
{
    QFile f(path(relative));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// Writes through QSaveFile, which replaces the file only at commit(), so a reader that takes no
// lock finds the old text or the new one, not a part. The parent folders are created, and a final
// newline is added where it is missing; empty text stays an empty file.
bool PhoneSim::writeText(const QString &relative, const QString &text) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QSaveFile f(full);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray data = text.toUtf8();
    if (!data.isEmpty() && !data.endsWith('\n'))
        data.append('\n');
    f.write(data);
    return f.commit();
}

bool PhoneSim::removeFile(const QString &relative) const
{
    return QFile::remove(path(relative));
}

QStringList PhoneSim::readLines(const QString &relative) const
{
    QFile f(path(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped below. Blank lines
    // further up are kept, so callers that count or parse have to skip them. An empty file gives
    // an empty list.
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Append mode creates a missing file but leaves the content of an existing one alone, which suits
// flags whose mere existence counts.
void PhoneSim::touch(const QString &relative) const
{
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    f.open(QIODevice::Append);
}

// ------------------------------------------------------------------ devices

PhoneSim PhoneSim::addPhone(const QString &serial, const QString &profile) const
{
    // The new phone is a complete state folder nested in this one. It is not entered in the
    // "devices" list here; setDevices() or setEntries() does that.
    PhoneSim other(path(QStringLiteral("phones/") + serial));
    // Goes before the serial numbers, because it replaces the whole folder, "props" included.
    other.makePhone(profile);
    // A phone of its own answers with its own serial (twins are told apart by it).
    other.setProperty(QStringLiteral("ro.serialno"), serial);
    other.setProperty(QStringLiteral("ro.boot.serialno"), serial);
    return other;
}

PhoneSim PhoneSim::addPhoneAt(const QString &serial, const QString &usbPath, const QString &profile) const
{
    // The USB path is part of the folder name, so two phones with the same serial can exist side
    // by side, for instance "phones/ABC@1-1" and "phones/ABC@1-2".
    PhoneSim other(path(QStringLiteral("phones/%1@%2").arg(serial, usbPath)));
    other.makePhone(profile);
    other.setProperty(QStringLiteral("ro.serialno"), serial);
    other.setProperty(QStringLiteral("ro.boot.serialno"), serial);
    return other;
}

// Replaces the whole list. The USB path is written as a third field only when there is one;
// without it the line is the same as from setDevices().
void PhoneSim::setEntries(const QList<Entry> &entries)
{
    QString text;
    for (const Entry &e : entries) {
        text += e.serial + QLatin1Char('\t') + e.state;
        if (!e.usbPath.isEmpty())
            text += QLatin1Char('\t') + e.usbPath;
        text += QLatin1Char('\n');
    }
    StateLock lock(m_dir);
    writeText(QStringLiteral("devices"), text);
}

// Each line of "transports" holds serial, USB path and id, separated by tabs. Both serial and path
// have to match, since twins share a serial; lines of another shape are skipped, and an unknown
// pair gives an empty string.
QString PhoneSim::transportId(const QString &serial, const QString &usbPath) const
{
    for (const QString &line : readLines(QStringLiteral("transports"))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        if (parts.size() == 3 && parts[0] == serial && parts[1] == usbPath)
            return parts[2];
    }
    return {};
}

// Forgets the transport id of one serial and path, so that transportId() finds none until a new
// line is recorded.
void PhoneSim::replug(const QString &serial, const QString &usbPath)
{
    StateLock lock(m_dir);
    QString kept;
    // The tab closing the prefix keeps path "1-1" from also matching "1-10".
    for (const QString &line : readLines(QStringLiteral("transports")))
        if (!line.startsWith(serial + QLatin1Char('\t') + usbPath + QLatin1Char('\t')))
            kept += line + QLatin1Char('\n');
    writeText(QStringLiteral("transports"), kept);
}

void PhoneSim::setDevices(const QList<QPair<QString, QString>> &serialAndState)
{
    QString text;
    for (const auto &d : serialAndState)
        text += d.first + QLatin1Char('\t') + d.second + QLatin1Char('\n');
    StateLock lock(m_dir);
    // An empty list still leaves a "devices" file, an empty one, instead of removing it.
    if (text.isEmpty()) {
        QSaveFile f(path(QStringLiteral("devices")));
        if (f.open(QIODevice::WriteOnly))
            f.commit();
    } else {
        writeText(QStringLiteral("devices"), text);
    }
}

void PhoneSim::setDevice(const QString &serial, const QString &state)
{
    setDevices({{serial, state}});
}

void PhoneSim::clearDevices()
{
    setDevices({});
}

// Reads the lines of both setDevices() and setEntries(), leaving out a USB path. Blank lines and
// lines starting with '#' are skipped, and a line without a state counts as "device".
QList<QPair<QString, QString>> PhoneSim::devices() const
{
    QList<QPair<QString, QString>> list;
    for (const QString &line : readLines(QStringLiteral("devices"))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        list.append({parts.value(0), parts.value(1, QStringLiteral("device"))});
    }
    return list;
}

// The existence of the file is the whole state; its content is not looked at by isServerRunning().
void PhoneSim::setServerRunning(bool running)
{
    if (running)
        touch(QStringLiteral("server_running"));
    else
        removeFile(QStringLiteral("server_running"));
}

bool PhoneSim::isServerRunning() const
{
    return QFileInfo::exists(path(QStringLiteral("server_running")));
}

// ------------------------------------------------------------------ properties

void PhoneSim::setProperty(const QString &name, const QString &value)
{
    StateLock lock(m_dir);
    QStringList lines = readLines(QStringLiteral("props"));
    // The '=' belongs to the prefix, so setting "ro.build" does not touch "ro.build.id=...". The
    // first match is replaced in place, which keeps the order of the file; a new name goes to the
    // end.
    const QString prefix = name + QLatin1Char('=');
    bool replaced = false;
    for (QString &line : lines) {
        if (line.startsWith(prefix)) {
            line = prefix + value;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        lines.append(prefix + value);
    writeText(QStringLiteral("props"), lines.join(QLatin1Char('\n')));
}

// Only the prefix is cut off, so a value may contain '=' itself: the line "a=b=c" gives "b=c" for
// "a". An unknown name gives a null string, an empty value an empty one.
QString PhoneSim::property(const QString &name) const
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &line : readLines(QStringLiteral("props"))) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return QString();
}

void PhoneSim::setAndroidVersion(int sdk)
{
    // Each setProperty() call takes the lock for itself; holding a StateLock here would block the
    // first of them for ever.
    setProperty(QStringLiteral("ro.build.version.sdk"), QString::number(sdk));
    setProperty(QStringLiteral("ro.build.version.release"), releaseForSdk(sdk));
}

// ------------------------------------------------------------------ packages

void PhoneSim::addPackage(const QString &id, const QString &label, const QString &versionName,
                          bool system, bool enabled)
{
    // One lock covers the whole package, so that nobody who takes it sees half of one. Called
    // again for the same id this acts as an update: label, version name and flags are replaced,
    // while version code and uid stay as they are.
    StateLock lock(m_dir);
    QDir().mkpath(path(pkgPath(id)));
    if (!label.isEmpty())
        writeText(pkgPath(id, QStringLiteral("label")), label);
    else
        removeFile(pkgPath(id, QStringLiteral("label")));
    writeText(pkgPath(id, QStringLiteral("version_name")), versionName);
    if (!QFileInfo::exists(path(pkgPath(id, QStringLiteral("version_code")))))
        writeText(pkgPath(id, QStringLiteral("version_code")), QStringLiteral("1"));
    if (!QFileInfo::exists(path(pkgPath(id, QStringLiteral("uid"))))) {
        const QByteArray h = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Md5);
        // The first two bytes of the hash form a number from 0 to 65535, which is brought into
        // 10300 to 15299: bytes 0x12 0x34 are 4660 and give uid 14960. The same id gets the same
        // uid in every run, though two ids may share one. The casts matter because a plain char
        // may be negative.
        const int uid = 10300 + (static_cast<unsigned char>(h[0]) << 8 | static_cast<unsigned char>(h[1])) % 5000;
        writeText(pkgPath(id, QStringLiteral("uid")), QString::number(uid));
    }
    if (system)
        touch(pkgPath(id, QStringLiteral("system")));
    else
        removeFile(pkgPath(id, QStringLiteral("system")));
    // A package is enabled when the "disabled" file is absent; the text in the file names the kind
    // of disabling.
    if (enabled)
        removeFile(pkgPath(id, QStringLiteral("disabled")));
    else
        writeText(pkgPath(id, QStringLiteral("disabled")), QStringLiteral("disabled-user"));
    // Adding a package that was marked uninstalled installs it again, as isPackageInstalled()
    // looks for this file.
    removeFile(pkgPath(id, QStringLiteral("uninstalled")));

    // the APK file on the phone, in the simulator's text form so that a pulled
    // copy installs again as the same package
    QString apk;
    if (system) {
        // The last part of the id names the file: "org.example.clock" gives
        // "/system/app/clock/clock.apk".
        const QString name = id.section(QLatin1Char('.'), -1);
        apk = QStringLiteral("/system/app/%1/%1.apk").arg(name);
    } else {
        // The two seeds differ, so the folder tokens do too, yet both depend on the id alone:
        // adding the package again writes to the same path.
        apk = QStringLiteral("/data/app/~~%1==/%2-%3==/base.apk")
                  .arg(pathToken(QStringLiteral("dir:") + id), id, pathToken(QStringLiteral("pkg:") + id));
    }
    // The path changes when a package turns from user to system app or back, and the file at the
    // former path would otherwise stay on the phone.
    const QStringList oldApks = readLines(pkgPath(id, QStringLiteral("apks")));
    for (const QString &old : oldApks) {
        if (old != apk)
            QFile::remove(hostPath(old));
    }
    QString meta = QStringLiteral("package=%1\nversion_name=%2\n").arg(id, versionName);
    if (!label.isEmpty())
        meta += QStringLiteral("label=%1\n").arg(label);
    const QString hostApk = hostPath(apk);
    QDir().mkpath(QFileInfo(hostApk).absolutePath());
    QFile f(hostApk);
    if (f.open(QIODevice::WriteOnly))
        f.write(meta.toUtf8());
    f.close();
    // The list holds the path as the phone sees it; hostPath() turns it into the real file
    // wherever it is opened.
    writeText(pkgPath(id, QStringLiteral("apks")), apk);

    QStringList order = readLines(QStringLiteral("package_order"));
    // A package already listed keeps its place, so an update does not change the order packages()
    // reports.
    if (!order.contains(id)) {
        order.append(id);
        writeText(QStringLiteral("package_order"), order.join(QLatin1Char('\n')));
    }
}

void PhoneSim::removePackage(const QString &id)
{
    // For an empty id pkgPath() is the "packages" folder itself, and the recursive removal below
    // would delete all packages; a slash would reach past a single package folder.
    if (id.isEmpty() || id.contains(QLatin1Char('/')))
        return;
    StateLock lock(m_dir);
    // The APK paths are stored inside the package folder, so they have to be read before that
    // folder is deleted.
    for (const QString &apk : readLines(pkgPath(id, QStringLiteral("apks")))) {
        // An APK under "/data/app/" goes together with the folder around it, including anything
        // else stored there; for other places only the file is deleted.
        if (apk.startsWith(QStringLiteral("/data/app/")))
            QDir(QFileInfo(hostPath(apk)).absolutePath()).removeRecursively();
        else
            QFile::remove(hostPath(apk));
    }
    QDir(path(pkgPath(id))).removeRecursively();
    QStringList order = readLines(QStringLiteral("package_order"));
    if (order.removeAll(id) > 0)
        writeText(QStringLiteral("package_order"), order.join(QLatin1Char('\n')));
}

void PhoneSim::setPackageEnabled(const QString &id, bool enabled)
{
    StateLock lock(m_dir);
    if (enabled)
        removeFile(pkgPath(id, QStringLiteral("disabled")));
    else
        writeText(pkgPath(id, QStringLiteral("disabled")), QStringLiteral("disabled-user"));
}

void PhoneSim::setPackageFlag(const QString &id, const QString &flag, bool on)
{
    StateLock lock(m_dir);
    // Turning on a flag that is already there keeps the text in its file.
    if (on)
        touch(pkgPath(id, flag));
    else
        removeFile(pkgPath(id, flag));
}

void PhoneSim::setPackageValue(const QString &id, const QString &name, const QString &value)
{
    StateLock lock(m_dir);
    // A null value deletes the file, while an empty one that is not null leaves an empty file,
    // which hasPackageFlag() still finds.
    if (value.isNull())
        removeFile(pkgPath(id, name));
    else
        writeText(pkgPath(id, name), value);
}

QString PhoneSim::packageValue(const QString &id, const QString &name) const
{
    return readText(pkgPath(id, name));
}

bool PhoneSim::hasPackageFlag(const QString &id, const QString &flag) const
{
    return QFileInfo::exists(path(pkgPath(id, flag)));
}

bool PhoneSim::packageExists(const QString &id) const
{
    // Without the test for an empty id the "packages" folder itself would count as a package.
    return !id.isEmpty() && QFileInfo(path(pkgPath(id))).isDir();
}

// An uninstalled package may keep its folder and data, so existing and being installed are two
// questions.
bool PhoneSim::isPackageInstalled(const QString &id) const
{
    return packageExists(id) && !hasPackageFlag(id, QStringLiteral("uninstalled"));
}

// Looks at the "disabled" file only; an uninstalled package without it is reported as enabled.
bool PhoneSim::isPackageEnabled(const QString &id) const
{
    return packageExists(id) && !hasPackageFlag(id, QStringLiteral("disabled"));
}

QString PhoneSim::packageVersionName(const QString &id) const
{
    return readText(pkgPath(id, QStringLiteral("version_name")));
}

// Lists the packages in "package_order" first, skipping repeats and ids whose folder is gone, then
// the remaining folders by name. With the order "c, a, gone" and folders a, b and c the result is
// c, a, b. Packages marked uninstalled are included.
QStringList PhoneSim::packages() const
{
    QStringList ids;
    for (const QString &id : readLines(QStringLiteral("package_order"))) {
        if (!id.isEmpty() && packageExists(id) && !ids.contains(id))
            ids.append(id);
    }
    const QStringList dirs = QDir(path(QStringLiteral("packages")))
                                 .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &id : dirs) {
        if (!ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QStringList PhoneSim::packageApkPaths(const QString &id) const
{
    return readLines(pkgPath(id, QStringLiteral("apks")));
}

bool PhoneSim::isRunning(const QString &id) const
{
    return hasPackageFlag(id, QStringLiteral("running"));
}

// ------------------------------------------------------------------ owner, accounts, home

void PhoneSim::setDeviceOwner(const QString &component)
{
    StateLock lock(m_dir);
    if (component.isEmpty()) {
        removeFile(QStringLiteral("device_owner"));
        return;
    }
    // stored as pkg/full.Class
    QString pkg = component.section(QLatin1Char('/'), 0, 0);
    QString cls = component.section(QLatin1Char('/'), 1);
    // A short class name is completed with the package: "org.app/.Admin" is stored as
    // "org.app/org.app.Admin". A class without the leading dot is stored as given.
    if (cls.startsWith(QLatin1Char('.')))
        cls.prepend(pkg);
    writeText(QStringLiteral("device_owner"), pkg + QLatin1Char('/') + cls);
}

QString PhoneSim::deviceOwner() const
{
    return readText(QStringLiteral("device_owner")).trimmed();
}

void PhoneSim::setAccountCount(int count)
{
    StateLock lock(m_dir);
    // Zero or less means no accounts file at all, which accountCount() also reads as 0.
    if (count <= 0) {
        removeFile(QStringLiteral("accounts"));
        return;
    }
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        // The first name has no number and the others count from 2. The lines carry no user id,
        // unlike those of addAccount(), and replace all accounts there were.
        const QString name = i == 0 ? QStringLiteral("alex.tester@gmail.com")
                                    : QStringLiteral("alex.tester%1@gmail.com").arg(i + 1);
        lines.append(name + QStringLiteral("\tcom.google"));
    }
    writeText(QStringLiteral("accounts"), lines.join(QLatin1Char('\n')));
}

void PhoneSim::addUser(int id, const QString &name, const QString &flags)
{
    StateLock lock(m_dir);
    QStringList lines = readLines(QStringLiteral("users"));
    // Name and flags are filled in by one arg() call, so a '%' followed by a digit in the name is
    // not taken for a placeholder. The line is appended without looking for the same id.
    lines.append(QStringLiteral("%1\t%2\t%3").arg(id).arg(name, flags));
    writeText(QStringLiteral("users"), lines.join(QLatin1Char('\n')));
}

void PhoneSim::addAccount(const QString &name, int userId)
{
    StateLock lock(m_dir);
    QStringList lines = readLines(QStringLiteral("accounts"));
    // Adds to the accounts already there, with the user id as a third field.
    lines.append(QStringLiteral("%1\tcom.google\t%2").arg(name).arg(userId));
    writeText(QStringLiteral("accounts"), lines.join(QLatin1Char('\n')));
}

// Counts the accounts of all users together, whichever setter wrote them.
int PhoneSim::accountCount() const
{
    int n = 0;
    for (const QString &line : readLines(QStringLiteral("accounts"))) {
        if (!line.isEmpty())
            ++n;
    }
    return n;
}

void PhoneSim::setHomeActivity(const QString &component)
{
    StateLock lock(m_dir);
    if (component.isEmpty())
        removeFile(QStringLiteral("home"));
    else
        writeText(QStringLiteral("home"), component);
}

QString PhoneSim::homeActivity() const
{
    return readText(QStringLiteral("home")).trimmed();
}

// ------------------------------------------------------------------ statistics

static const char kDefaultBattery[] =
    "  AC powered: false\n"
    "  USB powered: true\n"
    "  Wireless powered: false\n"
    "  Dock powered: false\n"
    "  Max charging current: 500000\n"
    "  Max charging voltage: 5000000\n"
    "  Charge counter: 3390000\n"
    "  status: 2\n"
    "  health: 2\n"
    "  present: true\n"
    "  level: 77\n"
    "  scale: 100\n"
    "  voltage: 4098\n"
    "  temperature: 301\n"
    "  technology: Li-ion\n";

void PhoneSim::setBattery(int level, int status)
{
    StateLock lock(m_dir);
    QStringList lines = readLines(QStringLiteral("battery"));
    // trimmed() removes the final newline but also the indent of the first line, which is put back
    // so that all lines start with the two spaces the comparisons below expect.
    if (lines.isEmpty())
        lines = QString::fromLatin1(kDefaultBattery).trimmed().prepend(QStringLiteral("  ")).split(QLatin1Char('\n'));
    bool haveLevel = false, haveStatus = false;
    // Only the two lines asked for are changed; a battery text that came with the profile keeps
    // its other values. A line that was missing is appended after the loop.
    for (QString &line : lines) {
        if (line.startsWith(QStringLiteral("  level: "))) {
            line = QStringLiteral("  level: %1").arg(level);
            haveLevel = true;
        } else if (line.startsWith(QStringLiteral("  status: "))) {
            line = QStringLiteral("  status: %1").arg(status);
            haveStatus = true;
        }
    }
    if (!haveStatus)
        lines.append(QStringLiteral("  status: %1").arg(status));
    if (!haveLevel)
        lines.append(QStringLiteral("  level: %1").arg(level));
    writeText(QStringLiteral("battery"), lines.join(QLatin1Char('\n')));
}

// Returns the number of the first line that starts with two spaces, the key and ": ". The fallback
// is for a missing line only; a value that is not a number gives 0.
static int batteryField(const QStringList &lines, const QString &key, int fallback)
{
    const QString prefix = QStringLiteral("  ") + key + QStringLiteral(": ");
    for (const QString &line : lines) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().toInt();
    }
    return fallback;
}

int PhoneSim::batteryLevel() const
{
    // 77 here and 2 in batteryStatus() are the level and status of kDefaultBattery; the three have
    // to be changed together, or a phone without a battery file would report other values than
    // setBattery() starts from.
    return batteryField(readLines(QStringLiteral("battery")), QStringLiteral("level"), 77);
}

int PhoneSim::batteryStatus() const
{
    return batteryField(readLines(QStringLiteral("battery")), QStringLiteral("status"), 2);
}

void PhoneSim::setStorage(qint64 totalKb, qint64 usedKb, qint64 availableKb)
{
    StateLock lock(m_dir);
    QStringList lines = readLines(QStringLiteral("mounts"));
    QString device = QStringLiteral("/dev/block/dm-48");
    // A line holds device, total, used, available and mount point. Walking backwards keeps the
    // remaining indexes valid after a removal. The device name found is carried over to the new
    // line, and the default above serves only when "/data" was not mounted.
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() >= 5 && f[4] == QStringLiteral("/data")) {
            device = f[0];
            lines.removeAt(i);
        }
    }
    lines.prepend(QStringLiteral("%1 %2 %3 %4 /data").arg(device).arg(totalKb).arg(usedKb).arg(availableKb));
    // shared storage sits on /data and reports the same numbers
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QStringList f = lines[i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The line is updated only where the profile has one; none is added. The size test comes
        // first because f[4] needs five fields.
        if (f.size() >= 5 && f[4] == QStringLiteral("/storage/emulated")) {
            lines[i] = QStringLiteral("%1 %2 %3 %4 /storage/emulated").arg(f[0]).arg(totalKb).arg(usedKb).arg(availableKb);
        }
    }
    writeText(QStringLiteral("mounts"), lines.join(QLatin1Char('\n')));
}

void PhoneSim::setDfText(const QString &text)
{
    StateLock lock(m_dir);
    if (text.isEmpty()) {
        removeFile(QStringLiteral("df.txt"));
        return;
    }
    // Written directly and not with writeText(), which would add a final newline: the text given
    // here is kept as it is.
    QSaveFile f(path(QStringLiteral("df.txt")));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(text.toUtf8());
        f.commit();
    }
}

void PhoneSim::setMeminfoText(const QString &text)
{
    StateLock lock(m_dir);
    // QSaveFile does not create folders, so the parent has to exist before it is opened.
    QDir().mkpath(path(QStringLiteral("fs/proc")));
    QSaveFile f(path(QStringLiteral("fs/proc/meminfo")));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(text.toUtf8());
        f.commit();
    }
}

void PhoneSim::setMemory(qint64 totalKb, qint64 availableKb)
{
    // label padded to 16, value right-aligned in 8, then " kB" (the kernel's layout)
    auto line = [](const char *label, qint64 kb) {
        // A negative width pads on the right: "MemTotal:" is filled up from 9 to 16 characters,
        // and 7812345 gets one blank in front to make 8.
        return QStringLiteral("%1%2 kB\n").arg(QString::fromLatin1(label), -16).arg(kb, 8);
    };
    // A tenth of the available memory is reported as free and the rest as cached: 4000000 gives
    // 400000 and 3600000. Taking the cached part by subtraction makes the two add up exactly in
    // spite of the integer division.
    const qint64 free = availableKb / 10;
    QString text = line("MemTotal:", totalKb) + line("MemFree:", free) + line("MemAvailable:", availableKb)
        + line("Buffers:", 3072) + line("Cached:", availableKb - free) + line("SwapCached:", 52744)
        + line("SwapTotal:", 4194300) + line("SwapFree:", 2871940);
    // Takes the lock itself, so none is held here.
    setMeminfoText(text);
}

// ------------------------------------------------------------------ files

QString PhoneSim::hostPath(const QString &phonePath) const
{
    // a relative path lies in shared storage
    const QString absolute = phonePath.startsWith(QLatin1Char('/')) ? phonePath
                                                                   : QStringLiteral("/sdcard/") + phonePath;
    // "." and ".." are folded first, then ".." steps left at the front are cut, so "/../../etc/x"
    // means "/etc/x" below "fs". A relative "Download/a.txt" becomes "/sdcard/Download/a.txt" and,
    // through the link made by ensureBase(), is the same file as
    // "/storage/emulated/0/Download/a.txt".
    QString p = QDir::cleanPath(absolute);
    while (p.startsWith(QStringLiteral("/..")))
        p = p.mid(3);
    return m_dir + QStringLiteral("/fs") + p;
}

void PhoneSim::addFile(const QString &phonePath, const QByteArray &content)
{
    StateLock lock(m_dir);
    const QString host = hostPath(phonePath);
    QDir().mkpath(QFileInfo(host).absolutePath());
    // The bytes are stored unchanged, with no newline added, and an existing file is replaced only
    // at commit().
    QSaveFile f(host);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(content);
        f.commit();
    }
}

bool PhoneSim::phoneFileExists(const QString &phonePath) const
{
    return QFileInfo::exists(hostPath(phonePath));
}

// A missing file and an empty one both give an empty array; phoneFileExists() tells them apart.
QByteArray PhoneSim::phoneFile(const QString &phonePath) const
{
    QFile f(hostPath(phonePath));
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// ------------------------------------------------------------------ settings and flags

void PhoneSim::setSetting(const QString &ns, const QString &key, const QString &value)
{
    StateLock lock(m_dir);
    const QString rel = QStringLiteral("settings/%1/%2").arg(ns, key);
    // A null value deletes the setting. An empty one is stored as a lone newline, which readText()
    // strips again, so setting() returns an empty string for it.
    if (value.isNull())
        removeFile(rel);
    else
        writeText(rel, value.isEmpty() ? QStringLiteral("\n") : value);
}

QString PhoneSim::setting(const QString &ns, const QString &key) const
{
    const QString rel = QStringLiteral("settings/%1/%2").arg(ns, key);
    // Existence is tested on its own because the text alone may not tell a missing file from an
    // empty one. A caller can rely on null for "not set" and on an empty string that is not null
    // for "set to nothing".
    if (!QFileInfo::exists(path(rel)))
        return QString();
    const QString v = readText(rel);
    return v.isNull() ? QStringLiteral("") : v;
}

QString PhoneSim::appOp(const QString &id, const QString &op) const
{
    // Each operation has a file of its own in the package's "appops" folder; where there is none
    // the result is null.
    return readText(pkgPath(id, QStringLiteral("appops/") + op));
}

bool PhoneSim::isDeviceIdleWhitelisted(const QString &id) const
{
    // Compares whole lines, so an id that is only the beginning of a listed one does not match.
    return readLines(QStringLiteral("deviceidle_whitelist")).contains(id);
}

void PhoneSim::setInstallRequiresBypass(bool on)
{
    if (on)
        touch(QStringLiteral("install_requires_bypass"));
    else
        removeFile(QStringLiteral("install_requires_bypass"));
}

void PhoneSim::setUserRestrictions(const QStringList &restrictions)
{
    // The text passed on already ends in a newline, so writeText() adds no second one and
    // userRestrictions() reads back the same list.
    if (restrictions.isEmpty())
        removeFile(QStringLiteral("user_restrictions"));
    else
        writeText(QStringLiteral("user_restrictions"), restrictions.join(u'\n') + u'\n');
}

QStringList PhoneSim::userRestrictions() const
{
    return readLines(QStringLiteral("user_restrictions"));
}

// ------------------------------------------------------------------ faults

QString PhoneSim::escapeFaultText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // Rules are stored one per line with tabs between the fields, so a raw tab or newline in a
    // text would break the rule apart. The backslash is doubled as well, which keeps a typed "\n"
    // distinct from a real line end. Going through the input once ensures that backslashes added
    // here are not escaped again.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

void PhoneSim::addFault(const Fault &fault)
{
    // passThrough goes before the exit code, which is then ignored. CutStream and DropTransport
    // are written as words, any other code as a number.
    const QString exit = fault.passThrough                 ? QStringLiteral("-")
        : fault.exitCode == CutStream     ? QStringLiteral("cut")
        : fault.exitCode == DropTransport ? QStringLiteral("drop")
                                          : QString::number(fault.exitCode);
    // The fields are pattern, exit, standard error, delay, count and, only when not empty,
    // standard output. Pattern "shell*" with code 1, text "oops", delay 0.5 and count 2 becomes
    // "shell*", "1", "oops", "0.5", "2", joined by tabs. A negative count is written as 0. The
    // pattern is not escaped, so it must contain no tab or newline.
    QString line = fault.glob + QLatin1Char('\t') + exit + QLatin1Char('\t') + escapeFaultText(fault.stderrText)
        + QLatin1Char('\t') + QString::number(fault.delaySeconds, 'g', 6) + QLatin1Char('\t')
        + QString::number(qMax(0, fault.count));
    if (!fault.stdoutText.isEmpty())
        line += QLatin1Char('\t') + escapeFaultText(fault.stdoutText);
    StateLock lock(m_dir);
    // Appending keeps the earlier rules and their order; clearFaults() removes them all.
    QFile f(path(QStringLiteral("faults")));
    if (f.open(QIODevice::Append))
        f.write(line.toUtf8() + '\n');
}

void PhoneSim::addFault(const QString &glob, int exitCode, const QString &stderrText,
                        double delaySeconds, int count, const QString &stdoutText)
{
    Fault f;
    f.glob = glob;
    f.exitCode = exitCode;
    f.stderrText = stderrText;
    f.delaySeconds = delaySeconds;
    f.count = count;
    f.stdoutText = stdoutText;
    // The overload for Fault takes the lock, so this one must not.
    addFault(f);
}

void PhoneSim::clearFaults()
{
    StateLock lock(m_dir);
    removeFile(QStringLiteral("faults"));
}

QStringList PhoneSim::faultRules() const
{
    QStringList rules;
    for (const QString &line : readLines(QStringLiteral("faults"))) {
        // Blank lines and lines starting with '#' are no rules; the others are returned as stored,
        // with their texts still escaped.
        if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            rules.append(line);
    }
    return rules;
}

// ------------------------------------------------------------------ history

QStringList PhoneSim::calls() const
{
    return readLines(QStringLiteral("calls.log"));
}

QStringList PhoneSim::transportCalls(const QString &id) const
{
    // The space at the end keeps id 3 from matching calls for id 31.
    return callsWithPrefix(QStringLiteral("-t ") + id + QLatin1Char(' '));
}

QStringList PhoneSim::phoneCalls(const QString &serial) const
{
    return callsWithPrefix(QStringLiteral("-s ") + serial + QLatin1Char(' '));
}

// Strips the prefix from the calls that carry it: with "-s ABC " the call "-s ABC shell ls" is
// returned as "shell ls". Calls without the prefix are not left out but returned whole, so one
// sent to another phone stands out by its own "-s". Device listings and server starts are dropped
// because they concern no single phone.
QStringList PhoneSim::callsWithPrefix(const QString &prefix) const
{
    QStringList out;
    for (const QString &c : calls()) {
        if (c == QLatin1String("devices") || c == QLatin1String("devices -l") || c == QLatin1String("start-server"))
            continue;
        out.append(c.startsWith(prefix) ? c.mid(prefix.size()) : c);
    }
    return out;
}

void PhoneSim::clearCalls()
{
    StateLock lock(m_dir);
    // The log is emptied but stays in place, as ensureBase() had created it.
    QFile f(path(QStringLiteral("calls.log")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.close();
}

QStringList PhoneSim::keyEvents() const
{
    // As with the two lists below, a file that does not exist yet reads as an empty list.
    return readLines(QStringLiteral("keyevents"));
}

QStringList PhoneSim::vibrations() const
{
    return readLines(QStringLiteral("vibrations"));
}

QStringList PhoneSim::reboots() const
{
    return readLines(QStringLiteral("reboots"));
}
