/*
 * Keeps the phone's state in plain text files: the device list with its transport ids, the fault
 * rules and the call log. pick() narrows devices() to one entry or an error text, and phoneDir()
 * and hostPath() turn such an entry into a place in the file tree. No file content is held between
 * calls, so the files are the shared state; new ids, fault counts and log lines are written under
 * the folder's lock.
 */
#include "state_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <tuple>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The script's exclusive lock on STATE/lock, held for one read-modify-write.
class FolderLock
{
public:
    // Blocks until the present holder lets go. flock ties the lock to the open file, so a second
    // FolderLock on the same folder in one thread would wait for the first forever: never nest
    // them.
    explicit FolderLock(const QString& dir)
    {
        // O_CLOEXEC keeps a started program from inheriting the descriptor, which would hold the
        // lock beyond the close() below.
        m_fd = ::open(QFile::encodeName(dir + QStringLiteral("/lock")).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int m_fd = -1;
};

// True for "host:5555", "emulator-5554" and mDNS names with both ._adb and ._tcp. The answer sets
// the sort group, what -d and -e select, and whether a missing port is filled in.
bool isNetwork(const QString& serial)
{
    return serial.contains(QLatin1Char(':')) || serial.startsWith(QLatin1String("emulator-"))
        || (serial.contains(QLatin1String("._adb")) && serial.contains(QLatin1String("._tcp")));
}

// The fault file's "\n", "\t" and "\\" (printf %b in the script).
QByteArray unescape(const QString& text)
{
    QByteArray in = text.toUtf8();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        // A backslash in last place has no partner and is kept as it is. Before a character other
        // than n or t the backslash just goes away, which also turns a double one into one.
        if (in[i] == '\\' && i + 1 < in.size()) {
            const char n = in[++i];
            out.append(n == 'n' ? '\n' : n == 't' ? '\t' : n);
        } else {
            out.append(in[i]);
        }
    }
    return out;
}

// With no flags set, * matches slashes too, so a rule "push *" covers a call with whole paths in
// it.
bool globMatches(const QString& glob, const QString& text)
{
    return ::fnmatch(glob.toUtf8().constData(), text.toUtf8().constData(), 0) == 0;
}

} // namespace

QStringList Selector::scriptArgs() const
{
    switch (kind) {
    case Serial: return {QStringLiteral("-s"), serial};
    case TransportId: return {QStringLiteral("-t"), QString::number(id)};
    case Usb: return {QStringLiteral("-d")};
    case Local: return {QStringLiteral("-e")};
    case Any: break;
    }
    return {};
}

// The variable comes from this server's own environment, read at each call.
QString unauthorizedText()
{
    const QString keys = qEnvironmentVariable("ADB_VENDOR_KEYS", QStringLiteral("not set"));
    return QStringLiteral("device unauthorized.\nThis adb server's $ADB_VENDOR_KEYS is %1\n"
                          "Try 'adb kill-server' if that seems wrong.\nOtherwise check for a confirmation dialog on your device.")
        .arg(keys);
}

bool StateFolder::usable() const
{
    return !m_dir.isEmpty() && QFileInfo(m_dir).isDir();
}

namespace {

// A missing file reads as empty text, so a fresh folder needs neither transports nor
// next_transport.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// QSaveFile puts the new file in place only at commit(), so the first reading in devices(), which
// takes no lock, sees the old text or the new one and never half of it.
void writeText(const QString& path, const QString& text)
{
    QSaveFile out(path);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(text.toUtf8());
        out.commit();
    }
}

// One reading of the listing with its transport ids, and what the reading would write back.
struct Listing
{
    QList<DeviceEntry> entries;
    QStringList kept;   // SERIAL<TAB>USBPATH<TAB>ID of the entries whose id the bridge gave
    QString next;       // the next id to give, when one was given
    // Set when kept differs from the transports file or a new id was given; tells devices() to
    // write.
    bool changed = false;
};

// The script's reading of `devices`, `transports` and `next_transport` (tests/sim/phone/adb,
// read_devices): USB entries first, then network ones, each in byte order of serial and port;
// an entry keeps its id while it stays listed, a new one gets the next id never used, and a
// USB entry without a port sits in port 1-{id}. Both stand-ins must hand out the same ids.
Listing readListing(const QString& dir)
{
    struct Raw
    {
        QString serial, state, usbPath, id;
    };
    QList<Raw> usb, net;
    for (const QString& line : readText(dir + QStringLiteral("/devices")).split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList parts = line.split(QLatin1Char('\t'));
        // A line with nothing but a serial is an entry in state "device", with no port and no id
        // of its own.
        Raw r{parts.value(0), parts.size() > 1 ? parts.at(1) : QStringLiteral("device"), parts.value(2), parts.value(3)};
        (isNetwork(r.serial) ? net : usb).append(r);
    }
    // sort -t TAB -k1,1 -k3,3 under LC_ALL=C: serial, then port, then the whole line, as bytes.
    const auto order = [](const Raw& a, const Raw& b) {
        // Compared as UTF-8 bytes because QString orders by UTF-16 units, which differs from byte
        // order for characters beyond the first 65536.
        const auto key = [](const Raw& r) {
            return std::tuple(r.serial.toUtf8(), r.usbPath.toUtf8(),
                              QStringList{r.serial, r.state, r.usbPath, r.id}.join(QLatin1Char('\t')).toUtf8());
        };
        return key(a) < key(b);
    };
    std::sort(usb.begin(), usb.end(), order);
    std::sort(net.begin(), net.end(), order);

    const QString knownText = readText(dir + QStringLiteral("/transports"));
    QStringList known = knownText.split(QLatin1Char('\n'));
    // The file ends in a newline, so the split leaves an empty last piece. Left in, it would make
    // known differ from kept and have the files rewritten at every call.
    while (!known.isEmpty() && known.last().isEmpty())
        known.removeLast();
    Listing out;
    qint64 next = 0;
    for (const Raw& r : usb + net) {
        DeviceEntry e;
        e.serial = r.serial;
        e.state = r.state;
        e.usbPath = r.usbPath;
        e.network = isNetwork(r.serial);
        QString id = r.id;
        // An id given in the listing itself wins and is not recorded in kept.
        if (id.isEmpty()) {
            // The closing tab makes the port match as a whole: an entry at port 1-2 must not take
            // the id of the one at 1-21.
            const QString prefix = r.serial + QLatin1Char('\t') + r.usbPath + QLatin1Char('\t');
            const auto hit = std::find_if(known.cbegin(), known.cend(), [&](const QString& k) { return k.startsWith(prefix); });
            if (hit != known.cend()) {
                id = hit->mid(prefix.size());
            } else {
                // 0 means the counter has not been read yet; it is read for the first new entry
                // only. With 7 stored and two new entries, they get 7 and 8, and out.next ends as
                // 9.
                if (next == 0) {
                    const QString stored = readText(dir + QStringLiteral("/next_transport")).trimmed();
                    next = stored.isEmpty() ? 1 : stored.toLongLong();
                }
                id = QString::number(next++);
                out.next = QString::number(next);
            }
            out.kept << r.serial + QLatin1Char('\t') + r.usbPath + QLatin1Char('\t') + id;
        }
        e.transportId = id.toLongLong();
        // Filled in only after kept has its line, so transports records the port as listed, that
        // is empty, and the prefix search finds the same line at the next reading.
        if (e.usbPath.isEmpty() && !e.network)
            e.usbPath = QStringLiteral("1-") + id;
        out.entries << e;
    }
    // kept holds listed entries only, so an unplugged phone makes the two lists differ and its
    // line is dropped. Plugged in again, it counts as new and gets another id.
    out.changed = out.kept != known || !out.next.isEmpty();
    return out;
}

} // namespace

QList<DeviceEntry> StateFolder::devices() const
{
    // While nothing has changed, this reading without the lock is enough. Otherwise its result is
    // thrown away, since another process may have given the ids in the meantime.
    Listing listing = readListing(m_dir);
    if (listing.changed) {
        // Again under the lock, so that the script and the server give a new entry one id.
        FolderLock lock(m_dir);
        listing = readListing(m_dir);
        if (listing.changed) {
            writeText(m_dir + QStringLiteral("/transports"), listing.kept.isEmpty() ? QString() : listing.kept.join(QLatin1Char('\n')) + QLatin1Char('\n'));
            if (!listing.next.isEmpty())
                writeText(m_dir + QStringLiteral("/next_transport"), listing.next + QLatin1Char('\n'));
        }
    }
    return listing.entries;
}

// Sets either the device or the error, never both. The number of matches is judged first and the
// state last, so two offline phones give "more than one", not "device offline".
Pick StateFolder::pick(const Selector& sel, bool anyState) const
{
    QList<DeviceEntry> found;
    for (const DeviceEntry& e : devices()) {
        const bool wanted = sel.kind == Selector::Any || (sel.kind == Selector::Serial && e.serial == sel.serial)
            || (sel.kind == Selector::TransportId && e.transportId == sel.id)
            || (sel.kind == Selector::Usb && !e.network) || (sel.kind == Selector::Local && e.network);
        if (wanted)
            found << e;
    }
    Pick p;
    if (found.isEmpty()) {
        switch (sel.kind) {
        case Selector::Serial: p.error = QStringLiteral("device '%1' not found").arg(sel.serial); break;
        case Selector::TransportId: p.error = QStringLiteral("no device with transport id '%1'").arg(sel.id); break;
        case Selector::Usb: p.error = QStringLiteral("no devices found"); break;
        case Selector::Local: p.error = QStringLiteral("no emulators found"); break;
        case Selector::Any: p.error = QStringLiteral("no devices/emulators found"); break;
        }
        return p;
    }
    if (found.size() > 1) {
        switch (sel.kind) {
        // Even a serial can match twice, as phones that report the same one sit at different
        // ports; their transport ids tell them apart.
        case Selector::Serial:
        case Selector::Usb: p.error = QStringLiteral("more than one device"); break;
        case Selector::Local: p.error = QStringLiteral("more than one emulator"); break;
        default: p.error = QStringLiteral("more than one device/emulator"); break;
        }
        return p;
    }
    const DeviceEntry& e = found.first();
    if (anyState || e.state == QLatin1String("device") || e.state == QLatin1String("recovery"))
        p.device = e;
    else if (e.state == QLatin1String("unauthorized"))
        p.error = unauthorizedText();
    else if (e.state == QLatin1String("offline"))
        p.error = QStringLiteral("device offline");
    else if (e.state == QLatin1String("authorizing"))
        p.error = QStringLiteral("device still authorizing");
    else if (e.state == QLatin1String("connecting"))
        p.error = QStringLiteral("device still connecting");
    else if (e.state.startsWith(QLatin1String("no permissions")))
        p.error = QStringLiteral("insufficient permissions for device: missing udev rules? user is in the plugdev group\n"
                                 "See [http://developer.android.com/tools/device.html] for more information");
    else
        p.error = QStringLiteral("closed");
    return p;
}

QString StateFolder::phoneDir(const DeviceEntry& device) const
{
    // A slash in the serial would make it more than one folder name below phones/, so such a phone
    // uses the top folder.
    if (device.serial.isEmpty() || device.serial.contains(QLatin1Char('/')))
        return m_dir;
    // Phones that report one serial are told apart by their port (phones/SERIAL@USBPATH).
    const QString atPort = m_dir + QStringLiteral("/phones/") + device.serial + QLatin1Char('@') + device.usbPath;
    // The port may be the 1-{id} that readListing() filled in, so a phone listed without a port
    // can have a folder here as well.
    if (!device.usbPath.isEmpty() && !device.usbPath.contains(QLatin1Char('/')) && QFileInfo(atPort).isDir())
        return atPort;
    const QString own = m_dir + QStringLiteral("/phones/") + device.serial;
    if (QFileInfo(own).isDir())
        return own;
    return m_dir;
}

QString StateFolder::hostPath(const DeviceEntry& device, const QString& phonePath) const
{
    // Normalised inside the phone's file tree: ".." never leaves it.
    QStringList parts;
    for (const QString& part : phonePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // At the top there is nothing left to remove and ".." is ignored: "/sdcard/../../etc/./x"
        // ends up as fs/etc/x.
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return phoneDir(device) + QStringLiteral("/fs/") + parts.join(QLatin1Char('/'));
}

bool StateFolder::readDenied(const QString& phonePath)
{
    static const QStringList privateRoots = {QStringLiteral("/data/user/"), QStringLiteral("/data/user_de/"),
                                             QStringLiteral("/data/misc/"), QStringLiteral("/data/system/")};
    // The slash at the end of each prefix keeps neighbours such as /data/database readable.
    if (phonePath == QLatin1String("/data/data") || phonePath.startsWith(QLatin1String("/data/data/")))
        return true;
    return std::any_of(privateRoots.begin(), privateRoots.end(), [&](const QString& r) { return phonePath.startsWith(r); });
}

void StateFolder::markServerRunning() const
{
    const QString flag = m_dir + QStringLiteral("/server_running");
    if (!QFileInfo::exists(flag)) {
        QFile f(flag);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
}

void StateFolder::logCall(const QString& line) const
{
    // Keeps lines of the script and the server whole and in order. The caller must not hold a
    // FolderLock on this folder already.
    FolderLock lock(m_dir);
    QFile f(m_dir + QStringLiteral("/calls.log"));
    if (f.open(QIODevice::Append))
        f.write(line.toUtf8() + '\n');
}

std::optional<ServerFault> StateFolder::takeServerFault(const QString& args) const
{
    // As the script matches: the whole call, or the command after "-s SERIAL" / "-t ID".
    QString cmdArgs = args;
    if (args.startsWith(QLatin1String("-s ")) || args.startsWith(QLatin1String("-t "))) {
        // Starts at 3, just past "-s ", to find the space that ends the serial: "-s abc push x y"
        // leaves "push x y". With nothing after the serial, cmdArgs stays the whole call.
        const qsizetype space = args.indexOf(QLatin1Char(' '), 3);
        if (space >= 0)
            cmdArgs = args.mid(space + 1);
    }
    // Held from the reading to the rewrite, so that two requests cannot both use up a rule meant
    // to fire once.
    FolderLock lock(m_dir);
    QFile f(m_dir + QStringLiteral("/faults"));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    f.close();
    // Each line is written back with a newline of its own, so keeping the empty last piece would
    // add a blank line at every rewrite.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // The fields in order: glob, kind, stderr text, delay in seconds, count, stdout text.
        // Missing ones read as empty, which makes the delay 0.
        QStringList fields = line.split(QLatin1Char('\t'));
        const QString glob = fields.value(0);
        if (!globMatches(glob, args) && !globMatches(glob, cmdArgs))
            continue;
        // The first matching rule decides; a rule of the script's own kinds is left to it.
        const QString exit = fields.value(1);
        // A rule of the script's kind also hides any cut or drop rule further down, and its count
        // is not touched here.
        if (exit != QLatin1String("cut") && exit != QLatin1String("drop"))
            return std::nullopt;
        ServerFault fault;
        fault.kind = exit == QLatin1String("cut") ? ServerFault::Cut : ServerFault::Drop;
        fault.stderrText = unescape(fields.value(2));
        fault.delaySeconds = fields.value(3).toDouble();
        fault.stdoutText = unescape(fields.value(5));
        bool numeric = false;
        const int count = fields.value(4).toInt(&numeric);
        // A count of 3 is written back as 2, and a 1 takes the rule out of the file. An empty,
        // non-numeric, zero or negative count leaves the file alone, so the rule fires at every
        // match.
        if (numeric && count == 1) {
            lines.removeAt(i);
        } else if (numeric && count > 1) {
            fields[4] = QString::number(count - 1);
            lines[i] = fields.join(QLatin1Char('\t'));
        } else {
            return fault;
        }
        QSaveFile out(m_dir + QStringLiteral("/faults"));
        if (out.open(QIODevice::WriteOnly)) {
            for (const QString& l : lines)
                out.write(l.toUtf8() + '\n');
            out.commit();
        }
        return fault;
    }
    return std::nullopt;
}
