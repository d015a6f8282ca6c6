// The sync service (push and pull): STAT/STA2/LST2 and LIST/LIS2 are read straight from the
// phone's file tree; SEND and RECV go through the script stand-in's push and pull with a file
// of the server's, so denials, calls.log and fault rules stay the script's.
#include "connection.h"

#include "server.h"
#include "wire.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace {
// The largest payload of one DATA packet in the sync protocol, kept to in both directions.
constexpr qsizetype kMaxChunk = 64 * 1024;
// Limit in bytes for the path field of a request, which for SEND includes the mode after the
// comma.
constexpr quint32 kMaxPath = 1024;

QByteArray syncFail(const QByteArray& message)
{
    return wire::sync_word("FAIL", quint32(message.size())) + message;
}

// The fields of a v2 stat or dent after its id: error, dev, ino, mode, nlink, uid, gid, size,
// atime, mtime, ctime.
QByteArray statV2(int error, const struct stat* st)
{
    QByteArray out;
    wire::put_u32(out, quint32(error));
    if (!st) {
        // The zeros stand for dev to ctime (six fields of 8 bytes and four of 4), so a failed stat
        // is as long as a good one: 68 bytes with the error.
        out.append(QByteArray(64, '\0'));
        return out;
    }
    wire::put_u64(out, quint64(st->st_dev));
    wire::put_u64(out, quint64(st->st_ino));
    wire::put_u32(out, quint32(st->st_mode));
    wire::put_u32(out, quint32(st->st_nlink));
    wire::put_u32(out, 2000); // the shell user
    wire::put_u32(out, 2000);
    wire::put_u64(out, quint64(st->st_size));
    wire::put_u64(out, quint64(st->st_atime));
    wire::put_u64(out, quint64(st->st_mtime));
    wire::put_u64(out, quint64(st->st_ctime));
    return out;
}

// This form has no error field: a failed stat is three zeros, and the client tells it by the mode
// 0. Size and time are cut to 32 bits.
QByteArray statV1(const struct stat* st)
{
    QByteArray out;
    wire::put_u32(out, st ? quint32(st->st_mode) : 0);
    wire::put_u32(out, st ? quint32(st->st_size) : 0);
    wire::put_u32(out, st ? quint32(st->st_mtime) : 0);
    return out;
}

// The script's words after its "adb: error: " and the client's own lead-in.
QByteArray scriptMessage(const QByteArray& err)
{
    // "adb: error: failed to copy 'a' to 'b': remote Permission denied" becomes "Permission
    // denied". Without "remote ", what follows the first "': " is taken, and failing that only the
    // lead-in goes.
    QByteArray text = err.trimmed();
    const qsizetype remote = text.indexOf("remote ");
    if (remote >= 0)
        return text.mid(remote + 7);
    const qsizetype object = text.indexOf("': ");
    if (object >= 0)
        return text.mid(object + 3);
    return text.startsWith("adb: error: ") ? text.mid(12) : text;
}
} // namespace

// Takes at most one packet off m_in per call: four letters, a 32-bit number, then the payload. An
// incomplete packet stays in the buffer untouched until the rest has come. In SyncSend only DATA
// and DONE are accepted.
void Connection::processSync()
{
    if (m_in.size() < 8)
        return;
    const QByteArray id = m_in.left(4);
    const quint32 len = wire::get_u32(m_in.constData() + 4);

    if (m_mode == Mode::SyncSend) {
        if (id == "DATA") {
            // Checked before waiting for the payload, or a huge length would have the buffer grow
            // for data that may never end.
            if (len > kMaxChunk) {
                cutOff();
                return;
            }
            if (m_in.size() < 8 + qsizetype(len))
                return;
            if (m_sendFault && m_sendFault->kind == ServerFault::Drop) {
                // The transport closes once the data has started to flow.
                cutOff();
                return;
            }
            if (m_dataFile)
                m_dataFile->write(m_in.constData() + 8, len);
            m_in.remove(0, 8 + qsizetype(len));
            return;
        }
        // The number after DONE is the file's time in this protocol, not a length, so no payload
        // is awaited and just the eight bytes go.
        if (id == "DONE") {
            m_in.remove(0, 8);
            // Closing flushes what QFile still buffers; the push script would otherwise read a
            // short file.
            if (m_dataFile)
                m_dataFile->close();
            m_mode = Mode::Busy;
            syncSendDone();
            return;
        }
        cutOff();
        return;
    }

    if (id == "QUIT") {
        m_in.remove(0, 8);
        finish();
        return;
    }
    if (len > kMaxPath) {
        send(syncFail("path too long"));
        finish();
        return;
    }
    if (m_in.size() < 8 + qsizetype(len))
        return;
    const QString path = QString::fromUtf8(m_in.mid(8, len));
    // Removed before the request is acted on, because the callbacks of RECV call process(), which
    // must find the next packet at the front.
    m_in.remove(0, 8 + qsizetype(len));
    m_server.logRequest(QString::fromLatin1(id) + QLatin1Char(' ') + path);
    syncRequest(id, path);
}

void Connection::syncRequest(const QByteArray& id, const QString& path)
{
    if (id == "STAT" || id == "STA2" || id == "LST2") {
        syncStat(id, path);
    } else if (id == "LIST" || id == "LIS2") {
        syncList(id, path);
    } else if (id == "RECV") {
        syncRecv(path);
    } else if (id == "SEND") {
        // SEND carries "path,mode". Splitting at the last comma keeps commas in the name:
        // "/sdcard/a,b.txt,33188" gives "/sdcard/a,b.txt". The mode is not used.
        const qsizetype comma = path.lastIndexOf(QLatin1Char(','));
        const QString remote = comma < 0 ? path : path.left(comma);
        QString base = QFileInfo(remote).fileName();
        if (base.isEmpty())
            base = QStringLiteral("pushed");
        const QString file = scratchDir() + QLatin1Char('/') + base;
        m_dataFile = std::make_unique<QFile>(file);
        if (!m_dataFile->open(QIODevice::WriteOnly)) {
            send(syncFail("simulated adb server: no scratch file"));
            finish();
            return;
        }
        m_sendArgs = selectorArgs() << QStringLiteral("push") << file << remote;
        // Looked up before any data comes, as a drop acts on the first DATA packet. The script is
        // not run for such a push, so the call is logged here.
        m_sendFault = m_state.takeServerFault(joined(m_sendArgs));
        if (m_sendFault)
            m_state.logCall(joined(m_sendArgs));
        m_mode = Mode::SyncSend;
    } else {
        send(syncFail("unknown sync request"));
        finish();
    }
}

void Connection::syncStat(const QByteArray& id, const QString& path)
{
    const QByteArray host = QFile::encodeName(m_state.hostPath(m_device, path));
    struct stat st {};
    int error = 0;
    // LST2 and STAT describe a link itself, STA2 what it points to. A denied path is not looked up
    // at all.
    if (StateFolder::readDenied(path))
        error = EACCES;
    else if ((id == "LST2" || id == "STAT" ? ::lstat(host.constData(), &st) : ::stat(host.constData(), &st)) != 0)
        error = errno;
    if (id == "STAT")
        send(QByteArrayLiteral("STAT") + statV1(error ? nullptr : &st));
    else
        send(id + statV2(error, error ? nullptr : &st));
}

void Connection::syncList(const QByteArray& id, const QString& path)
{
    const bool v2 = id == "LIS2";
    const QString hostDir = m_state.hostPath(m_device, path);
    QByteArray out;
    // A denied or missing folder gives an empty list, just the end mark.
    if (!StateFolder::readDenied(path)) {
        const QStringList names = QDir(hostDir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& name : names) {
            const QByteArray host = QFile::encodeName(hostDir + QLatin1Char('/') + name);
            struct stat st {};
            // A link that leads nowhere fails stat() and is listed as the link itself; a name that
            // has vanished since the listing is left out.
            if (::stat(host.constData(), &st) != 0 && ::lstat(host.constData(), &st) != 0)
                continue;
            const QByteArray n = name.toUtf8();
            if (v2) {
                out += QByteArrayLiteral("DNT2") + statV2(0, &st);
            } else {
                out += QByteArrayLiteral("DENT") + statV1(&st);
            }
            wire::put_u32(out, quint32(n.size()));
            out += n;
        }
    }
    // The end mark has the size of a whole entry without a name.
    out += QByteArrayLiteral("DONE") + QByteArray(v2 ? 72 : 16, '\0');
    send(out);
}

void Connection::syncRecv(const QString& path)
{
    const QString file = scratchDir() + QStringLiteral("/pulled");
    const QStringList args = selectorArgs() << QStringLiteral("pull") << path << file;
    const auto sendData = [this](const QByteArray& data, qsizetype limit) {
        // 150000 bytes go out as 65536, 65536 and 18928; a limit of 75000 ends after 65536 and
        // 9464. An empty file sends no DATA at all.
        for (qsizetype at = 0; at < qMin(limit, data.size()); at += kMaxChunk) {
            const QByteArray chunk = data.mid(at, qMin(kMaxChunk, limit - at));
            send(wire::sync_word("DATA", quint32(chunk.size())) + chunk);
        }
    };
    m_mode = Mode::Busy;
    // For the fault answers the script does not run and leaves no pulled file, so the data comes
    // straight from the phone's tree.
    const auto hostData = [this, path] {
        QFile f(m_state.hostPath(m_device, path));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    if (serverFault(args, [this, sendData, hostData](const ServerFault& f) {
            const QByteArray data = hostData();
            if (f.kind == ServerFault::Drop) {
                sendData(data, data.size() / 2);
                cutOff();
            } else {
                sendData(data, data.size()); // no DONE
                finish();
            }
        }))
        return;
    runScript(args, [this, file, sendData](const ScriptResult& r) {
        // A pull that left no file failed, whatever its status said: sync has no status of
        // its own, the client only sees the data or a FAIL.
        if (r.exitCode != 0 || !QFileInfo::exists(file)) {
            const QByteArray why = scriptMessage(r.err);
            send(syncFail(why.isEmpty() ? QByteArrayLiteral("read failed") : why));
        } else {
            QFile f(file);
            const QByteArray data = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            sendData(data, data.size());
            send(wire::sync_word("DONE", 0));
        }
        // The test above takes a file at this path for a successful pull, so one left behind could
        // pass for the result of the next.
        QFile::remove(file);
        // Requests that came in while Busy are waiting in m_in; process() goes on with them.
        m_mode = Mode::Sync;
        process();
    });
}

void Connection::syncSendDone()
{
    const QString file = m_dataFile ? m_dataFile->fileName() : QString();
    // A drop rule gets here as well when the pushed file was empty, as no DATA packet came to
    // trigger it.
    if (m_sendFault) {
        const ServerFault f = *m_sendFault;
        m_sendFault.reset();
        // The file arrived; the stream ends before the phone says how it went.
        after(f.delaySeconds, [this] { finish(); });
        return;
    }
    // OKAY has to wait for the script, which does the actual push and may still refuse it.
    runScript(m_sendArgs, [this, file](const ScriptResult& r) {
        if (r.exitCode != 0)
            send(syncFail(scriptMessage(r.err)));
        else
            send(wire::sync_word("OKAY", 0));
        QFile::remove(file);
        m_mode = Mode::Sync;
        process();
    });
}
