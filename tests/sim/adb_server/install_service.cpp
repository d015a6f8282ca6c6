// Installs through `cmd package`: the streamed install of one APK and the sessions of a split
// set. The bytes are kept in a scratch folder and installed by the script stand-in, so the
// phone's verdicts (and the fault rules for "install *") are the script's.
#include "connection.h"

#include "server.h"
#include "wire.h"

#include <QDir>

namespace {
// The option words of an install command without its "-S SIZE".
QStringList withoutSize(const QStringList& words, qint64& size)
{
    QStringList rest;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (words.at(i) == QLatin1String("-S") && i + 1 < words.size()) {
            size = words.at(++i).toLongLong();
            continue;
        }
        rest << words.at(i);
    }
    return rest;
}

// The phone's own answer inside the script's report of a failed install.
QByteArray phoneText(const QByteArray& err, const QByteArray& after)
{
    QByteArray text = err;
    const qsizetype at = text.indexOf(after);
    if (at >= 0)
        text = text.mid(at + after.size());
    while (text.endsWith('\n'))
        text.chop(1);
    return text + '\n';
}
} // namespace

bool Connection::startInstall(const QStringList& words)
{
    const QString verb = words.first();
    qint64 size = -1;
    const QStringList rest = withoutSize(words.mid(1), size);

    if (verb == QLatin1String("install") && size >= 0) {
        const QString file = scratchDir() + QStringLiteral("/streamed.apk");
        const QStringList args = selectorArgs() << QStringLiteral("install") << rest << file;
        m_dataFile = std::make_unique<QFile>(file);
        if (!m_dataFile->open(QIODevice::WriteOnly)) {
            failAndClose(QStringLiteral("closed"));
            return true;
        }
        send(wire::okay());
        m_dataLeft = size;
        m_mode = Mode::Busy;
        const bool faulted = serverFault(args, [this, size](const ServerFault& f) {
            if (f.kind == ServerFault::Drop) {
                // The transport goes away with half the APK sent.
                m_dropAfter = qMax<qint64>(1, size / 2);
                m_dataDone = [this] { cutOff(); };
            } else {
                // The phone's words, then the stream ends: to the client that is the answer.
                m_dataDone = [this, out = f.stdoutText + f.stderrText] {
                    send(out);
                    finish();
                };
            }
            m_mode = Mode::InstallData;
            process();
        });
        if (!faulted) {
            m_dataDone = [this, args, file] {
                runScript(args, [this, file](const ScriptResult& r) { finishStreamedInstall(r, file); });
            };
            m_mode = Mode::InstallData;
        }
        return true;
    }

    if (verb == QLatin1String("install-create")) {
        InstallSession s;
        s.serialArgs = joined(selectorArgs());
        s.options = rest;
        s.dir = m_server.claimDir(m_device.serial);
        const int id = m_server.createSession(s);
        send(wire::okay());
        send(QStringLiteral("Success: created install session [%1]\n").arg(id).toUtf8());
        finish();
        return true;
    }

    if (verb == QLatin1String("install-write") && size >= 0 && rest.size() >= 2) {
        InstallSession* s = m_server.session(rest.at(0).toInt());
        send(wire::okay());
        if (!s) {
            send("Failure [java.lang.SecurityException: Caller has no access to session " + rest.at(0).toUtf8() + "]\n");
            finish();
            return true;
        }
        QString name = rest.at(1);
        name.replace(QLatin1Char('/'), QLatin1Char('_'));
        const QString file = s->dir + QLatin1Char('/') + name;
        s->files << file;
        m_dataFile = std::make_unique<QFile>(file);
        if (!m_dataFile->open(QIODevice::WriteOnly)) {
            cutOff();
            return true;
        }
        m_dataLeft = size;
        m_dataDone = [this, size] {
            send(QStringLiteral("Success: streamed %1 bytes\n").arg(size).toUtf8());
            finish();
        };
        m_mode = Mode::InstallData;
        return true;
    }

    if (verb == QLatin1String("install-commit") && !rest.isEmpty()) {
        const int id = rest.at(0).toInt();
        InstallSession* s = m_server.session(id);
        send(wire::okay());
        if (!s) {
            send("Failure [java.lang.SecurityException: Caller has no access to session " + rest.at(0).toUtf8() + "]\n");
            finish();
            return true;
        }
        QStringList args = s->serialArgs.isEmpty() ? QStringList() : s->serialArgs.split(QLatin1Char(' '));
        args << QStringLiteral("install-multiple") << s->options << s->files;
        m_mode = Mode::Busy;
        if (serverFault(args, [this, id](const ServerFault& f) {
                m_server.dropSession(id);
                if (f.kind == ServerFault::Drop) {
                    cutOff();
                    return;
                }
                send(f.stdoutText + f.stderrText);
                finish();
            }))
            return true;
        runScript(args, [this, id](const ScriptResult& r) {
            m_server.dropSession(id);
            if (r.exitCode == 0) {
                send(r.out);
            } else {
                // "adb: failed to finalize session" (or "... create session" for an option the
                // phone does not know) and then the phone's own text.
                QByteArray text = r.err;
                if (text.startsWith("adb: failed to "))
                    text = text.mid(text.indexOf('\n') + 1);
                send(text.isEmpty() ? r.out : text);
            }
            finish();
        });
        return true;
    }

    if (verb == QLatin1String("install-abandon") && !rest.isEmpty()) {
        m_server.dropSession(rest.at(0).toInt());
        send(wire::okay());
        send("Success\n");
        finish();
        return true;
    }
    return false;
}

void Connection::finishStreamedInstall(const ScriptResult& r, const QString& file)
{
    QByteArray out = r.out;
    out.replace("Performing Streamed Install\n", "");
    if (r.exitCode == 0) {
        send(out);
    } else {
        // The script reports "adb: failed to install FILE: TEXT"; the client writes its own
        // report around the phone's TEXT.
        send(out + phoneText(r.err, "adb: failed to install " + file.toUtf8() + ": "));
    }
    finish();
}
