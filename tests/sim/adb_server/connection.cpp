/*
 * Serves one client of the simulated adb server as a state machine fed by its socket. Incoming
 * bytes collect in m_in, and process() consumes them according to m_mode: first a host request,
 * which is either answered and closed or chooses a device, then that device's service. The phone's
 * side is acted out by a script in a child process; while Busy, input stays in m_in. hostRequest
 * loads m_state, so it has to run before anything that picks a device, looks up a fault or starts
 * the script. Closed is final: later sends and callbacks are dropped.
 */
#include "connection.h"

#include "server.h"
#include "wire.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QTcpSocket>
#include <QTimer>

namespace {
// What a phone of adb 29's days announces, without abb_exec (a client from 30 on would try an
// incremental install) and without sendrecv_v2 (compressed sync).
const QByteArray kFeatures = QByteArrayLiteral("shell_v2,cmd,stat_v2,ls_v2,fixed_push_mkdir");
// Protocol 41: anything else makes the client kill this server and start a real one.
const QByteArray kVersion = QByteArrayLiteral("0029");

// "-s SERIAL" style prefix of the host requests that name a device; the rest is the service.
bool splitDevicePrefix(const QString& req, Selector& sel, QString& service)
{
    // Splits at the last colon because a serial may hold one itself: "emu:5555:features" gives the
    // head "emu:5555" and the tail "features". Without a colon there is no service, and the
    // request is refused.
    const auto lastPart = [](const QString& rest, QString& head, QString& tail) {
        const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
        if (colon < 0)
            return false;
        head = rest.left(colon);
        tail = rest.mid(colon + 1);
        return true;
    };
    QString head;
    if (req.startsWith(QLatin1String("host-serial:"))) {
        sel.kind = Selector::Serial;
        if (!lastPart(req.mid(12), head, service))
            return false;
        sel.serial = head;
        return true;
    }
    if (req.startsWith(QLatin1String("host-transport-id:"))) {
        sel.kind = Selector::TransportId;
        if (!lastPart(req.mid(18), head, service))
            return false;
        // Text that is not a number becomes id 0.
        sel.id = head.toLongLong();
        return true;
    }
    // These prefixes carry no device name, so all that follows is the service. "host:" cannot
    // match the longer forms, since they have a dash where it has the colon.
    for (const auto& [prefix, kind] : {std::pair{QLatin1String("host-usb:"), Selector::Usb},
                                       std::pair{QLatin1String("host-local:"), Selector::Local},
                                       std::pair{QLatin1String("host:"), Selector::Any}}) {
        if (req.startsWith(prefix)) {
            sel.kind = kind;
            service = req.mid(prefix.size());
            return true;
        }
    }
    return false;
}
} // namespace

// The server is the parent, so a connection still open is destroyed with it. m_state starts on an
// empty path until the first host request replaces it.
Connection::Connection(QTcpSocket* socket, Server& server) : QObject(&server), m_socket(socket), m_server(server), m_state(QString())
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &Connection::onDisconnected);
    // Bytes that arrived before readyRead was connected may raise no further signal, so they are
    // read on the next turn of the event loop.
    if (m_socket->bytesAvailable() > 0)
        QTimer::singleShot(0, this, &Connection::onReadyRead);
}

Connection::~Connection()
{
    // A phone command still running for a client that left is stopped with it.
    if (m_shell)
        m_shell->kill();
    for (const QString& dir : std::as_const(m_claimed))
        m_server.releaseDir(dir);
}

// The folder is recorded in m_claimed and kept until the destructor, as the script may still read
// from it. An install session claims its folder straight from the server instead, because later
// connections write to it and commit it.
QString Connection::scratchDir()
{
    const QString dir = m_server.claimDir(m_device.serial);
    m_claimed << dir;
    return dir;
}

void Connection::onReadyRead()
{
    if (m_mode == Mode::Closed)
        return;
    m_in += m_socket->readAll();
    process();
}

// Deletion is deferred because this runs inside a signal of the socket, which the connection owns.
void Connection::onDisconnected()
{
    m_mode = Mode::Closed;
    deleteLater();
}

void Connection::send(const QByteArray& bytes)
{
    if (m_mode != Mode::Closed)
        m_socket->write(bytes);
}

// disconnectFromHost still writes out what is queued, and onDisconnected then deletes the
// connection. The mode changes first, so anything to be sent must be sent before this call.
void Connection::finish()
{
    if (m_mode == Mode::Closed)
        return;
    m_mode = Mode::Closed;
    m_socket->disconnectFromHost();
}

// Unlike finish(), abort() throws away unsent bytes. It may also raise disconnected and so request
// deletion twice, which deleteLater allows.
void Connection::cutOff()
{
    if (m_mode == Mode::Closed)
        return;
    m_mode = Mode::Closed;
    m_socket->abort();
    deleteLater();
}

void Connection::failAndClose(const QString& message)
{
    send(wire::fail(message.toUtf8()));
    finish();
}

void Connection::process()
{
    // One read can hold several requests, such as a device choice and its service, so the loop
    // runs on. Each pass has to consume input, change the mode or return, or it would spin. Code
    // that leaves Busy later, from a callback, must call process() itself for input already
    // buffered.
    while (m_mode != Mode::Closed && m_mode != Mode::Busy) {
        switch (m_mode) {
        case Mode::Host:
        case Mode::Service: {
            QByteArray req;
            const wire::Take t = wire::take_request(m_in, req);
            if (t == wire::Take::Incomplete)
                return;
            if (t == wire::Take::Malformed) {
                cutOff();
                return;
            }
            m_server.logRequest(QString::fromUtf8(req));
            if (m_mode == Mode::Host)
                hostRequest(QString::fromUtf8(req));
            else
                serviceRequest(QString::fromUtf8(req));
            break;
        }
        case Mode::Shell: {
            // A raw stream has no packets: whatever arrives goes to the process as it is, and
            // there is no way to signal the end of stdin.
            if (!m_shellV2) {
                if (m_shell)
                    m_shell->write(m_in);
                m_in.clear();
                return;
            }
            // A packet is one id byte, four length bytes and the data, so a length of 3 needs 8
            // bytes in the buffer. A partial packet stays there until more arrives.
            if (m_in.size() < 5)
                return;
            const quint32 len = wire::get_u32(m_in.constData() + 1);
            // Compared in 64 bits, since a length near the 32-bit limit would wrap once 5 is added
            // and make the packet look complete.
            if (quint64(m_in.size()) < 5 + quint64(len))
                return;
            const char id = m_in.at(0);
            const QByteArray data = m_in.mid(5, qsizetype(len));
            m_in.remove(0, 5 + qsizetype(len));
            // Packets with other ids have already been removed from the buffer and are ignored.
            if (m_shell && id == wire::Stdin)
                m_shell->write(data);
            else if (m_shell && id == wire::CloseStdin)
                m_shell->closeWriteChannel();
            break;
        }
        case Mode::InstallData: {
            // An APK of size 0 does not wait for input but falls through to the completion below.
            if (m_dataLeft > 0 && m_in.isEmpty())
                return;
            // Bytes past the announced size stay in m_in.
            const qsizetype take = qsizetype(qMin<qint64>(m_dataLeft, m_in.size()));
            if (m_dataFile)
                m_dataFile->write(m_in.constData(), take);
            m_in.remove(0, take);
            m_dataLeft -= take;
            // A negative value means no drop rule. For an APK of 100 bytes the rule starts at 50,
            // so a first chunk of 60 brings it to -10 and cuts the connection before the install
            // can complete.
            if (m_dropAfter >= 0) {
                m_dropAfter -= take;
                if (m_dropAfter <= 0) {
                    cutOff();
                    return;
                }
            }
            if (m_dataLeft == 0) {
                if (m_dataFile)
                    m_dataFile->close();
                // Busy is set before the callback, which may then close the connection or wait for
                // the script. The file is closed first so that the script reads it whole.
                m_mode = Mode::Busy;
                if (m_dataDone)
                    m_dataDone();
            }
            break;
        }
        case Mode::Sync:
        case Mode::SyncSend: {
            // processSync returns no result, so progress is judged from outside: if neither the
            // mode nor the buffer size changed, it needs more input.
            const qsizetype before = m_in.size();
            const Mode was = m_mode;
            processSync();
            if (m_mode == was && m_in.size() == before)
                return;
            break;
        }
        case Mode::Busy:
        case Mode::Closed:
            return;
        }
    }
}

// ------------------------------------------------------------------ host requests

void Connection::hostRequest(const QString& req)
{
    m_state = m_server.state();
    if (req == QLatin1String("host:version")) {
        send(wire::okay_with(kVersion));
        finish();
        return;
    }
    if (req == QLatin1String("host:kill")) {
        // A test's `adb kill-server` must not end the stand-in the other calls still need.
        send(wire::okay());
        finish();
        return;
    }
    // Version and kill are answered above this check, so they work even without a state folder.
    if (!m_state.usable()) {
        failAndClose(QStringLiteral("simulated adb server: no state folder"));
        return;
    }
    if (req == QLatin1String("host:devices") || req == QLatin1String("host:devices-l")) {
        QStringList args{QStringLiteral("devices")};
        if (req.endsWith(QLatin1String("-l")))
            args << QStringLiteral("-l");
        // The answer comes later from the event loop; Busy keeps process() from taking another
        // request meanwhile.
        m_mode = Mode::Busy;
        runScript(args, [this](const ScriptResult& r) {
            if (r.exitCode != 0) {
                failAndClose(QString::fromUtf8(r.err).trimmed());
                return;
            }
            // The script prints what the client prints: the header, the listing, an empty line.
            QByteArray list = r.out;
            // Only the device lines are wanted: "header\nA\tdevice\n\n" becomes "A\tdevice\n" once
            // the header and the newline of the empty line are gone. Output without any newline
            // counts as an empty list.
            const qsizetype header = list.indexOf('\n');
            list = header < 0 ? QByteArray() : list.mid(header + 1);
            if (list.endsWith('\n'))
                list.chop(1);
            send(wire::okay_with(list));
            finish();
        });
        return;
    }
    if (req.startsWith(QLatin1String("host:connect:"))) {
        // No phone listens on the network here; the client exits 0 all the same.
        send(wire::okay_with(QStringLiteral("failed to connect to '%1': Connection refused").arg(req.mid(13)).toUtf8()));
        finish();
        return;
    }
    if (req.startsWith(QLatin1String("host:disconnect:"))) {
        send(wire::okay_with(QStringLiteral("error: no such device '%1'").arg(req.mid(16)).toUtf8()));
        finish();
        return;
    }
    if (req == QLatin1String("host:host-features")) {
        send(wire::okay_with(kFeatures));
        finish();
        return;
    }
    // Both return true when they have answered, even with a failure; false means the request is
    // not theirs.
    if (transportRequest(req) || deviceHostRequest(req))
        return;
    failAndClose(QStringLiteral("unknown host service"));
}

bool Connection::transportRequest(const QString& req)
{
    Selector sel;
    bool withId = false;
    if (req.startsWith(QLatin1String("host:transport:"))) {
        sel.kind = Selector::Serial;
        sel.serial = req.mid(15);
    } else if (req.startsWith(QLatin1String("host:transport-id:"))) {
        sel.kind = Selector::TransportId;
        sel.id = req.mid(18).toLongLong();
    } else if (req == QLatin1String("host:transport-usb")) {
        sel.kind = Selector::Usb;
    } else if (req == QLatin1String("host:transport-local")) {
        sel.kind = Selector::Local;
    } else if (req == QLatin1String("host:transport-any")) {
        sel.kind = Selector::Any;
    } else if (req.startsWith(QLatin1String("host:tport:"))) {
        // The tport form differs from the transport forms in its answer: the id of the chosen
        // device follows the OKAY as eight bytes.
        withId = true;
        const QString rest = req.mid(11);
        if (rest.startsWith(QLatin1String("serial:"))) {
            sel.kind = Selector::Serial;
            sel.serial = rest.mid(7);
        } else if (rest == QLatin1String("usb")) {
            sel.kind = Selector::Usb;
        } else if (rest == QLatin1String("local")) {
            sel.kind = Selector::Local;
        } else if (rest == QLatin1String("any")) {
            sel.kind = Selector::Any;
        } else {
            return false;
        }
    } else {
        return false;
    }
    const Pick pick = m_state.pick(sel);
    if (!pick.device) {
        failAndClose(pick.error);
        return true;
    }
    // The selector is kept beside the device because selectorArgs() builds the script's arguments
    // from it.
    m_selector = sel;
    m_device = *pick.device;
    QByteArray answer = wire::okay();
    if (withId)
        wire::put_u64(answer, quint64(m_device.transportId));
    send(answer);
    m_mode = Mode::Service;
    return true;
}

bool Connection::deviceHostRequest(const QString& req)
{
    Selector sel;
    QString service;
    if (!splitDevicePrefix(req, sel, service))
        return false;
    const bool anyState = service == QLatin1String("get-state") || service == QLatin1String("get-serialno")
        || service == QLatin1String("get-devpath");
    // Checked before a device is picked, so an unsupported service is reported as unknown rather
    // than as a device error.
    if (!anyState && service != QLatin1String("features"))
        return false;
    const Pick pick = m_state.pick(sel, anyState);
    if (!pick.device) {
        failAndClose(pick.error);
        return true;
    }
    QString answer;
    if (service == QLatin1String("features"))
        answer = QString::fromUtf8(kFeatures);
    else if (service == QLatin1String("get-state"))
        answer = pick.device->state;
    else if (service == QLatin1String("get-serialno"))
        answer = pick.device->serial;
    else
        answer = pick.device->network ? QStringLiteral("unknown") : pick.device->usbPath;
    send(wire::okay_with(answer.toUtf8()));
    finish();
    return true;
}

// ------------------------------------------------------------------ device services

void Connection::serviceRequest(const QString& req)
{
    if (req.startsWith(QLatin1String("shell"))) {
        // The first colon ends the options, so colons in the command survive:
        // "shell,v2,TERM=xterm:echo a:b" runs "echo a:b" with v2 on.
        const qsizetype colon = req.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            failAndClose(QStringLiteral("closed"));
            return;
        }
        const QStringList opts = req.left(colon).split(QLatin1Char(','));
        startShell(req.mid(colon + 1), opts.contains(QLatin1String("v2")), QStringLiteral("shell"));
        return;
    }
    if (req.startsWith(QLatin1String("exec:"))) {
        const QString command = req.mid(5);
        // The words serve just to recognize a package install. If startInstall declines the verb,
        // the untouched command text runs as an ordinary exec.
        const QStringList words = wire::split_shell_words(command);
        if (words.size() >= 3 && words.at(0) == QLatin1String("cmd") && words.at(1) == QLatin1String("package")
            && words.at(2).startsWith(QLatin1String("install")) && startInstall(words.mid(2)))
            return;
        startShell(command, false, QStringLiteral("exec-out"));
        return;
    }
    if (req == QLatin1String("sync:")) {
        send(wire::okay());
        m_mode = Mode::Sync;
        return;
    }
    if (req.startsWith(QLatin1String("reboot:"))) {
        startReboot(req.mid(7));
        return;
    }
    // adbd closes a service it does not know; the client reports "closed".
    failAndClose(QStringLiteral("closed"));
}

void Connection::after(double seconds, std::function<void()> fn)
{
    // Even a delay of 0 waits for the event loop, so fn runs after the caller has returned. The
    // context object cancels the timer if the connection is deleted, and the mode check covers one
    // that is closed but not yet deleted.
    QTimer::singleShot(int(seconds * 1000), this, [this, fn = std::move(fn)] {
        if (m_mode != Mode::Closed)
            fn();
    });
}

bool Connection::serverFault(const QStringList& args, std::function<void(const ServerFault&)> act)
{
    const std::optional<ServerFault> fault = m_state.takeServerFault(joined(args));
    if (!fault)
        return false;
    // The script does not run for a faulted call, so the call is logged here.
    m_state.logCall(joined(args));
    // True is returned before act runs, so act must not hold references to the caller's locals.
    after(fault->delaySeconds, [f = *fault, act = std::move(act)] { act(f); });
    return true;
}

void Connection::runScript(const QStringList& args, Done done)
{
    m_state.markServerRunning();
    auto* p = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRENVO_SIM_STATE"), m_state.dir());
    p->setProcessEnvironment(env);
    // With the null device as stdin the script cannot block waiting for input.
    p->setStandardInputFile(QProcess::nullDevice());
    connect(p, &QProcess::finished, this, [this, p, done](int code, QProcess::ExitStatus status) {
        ScriptResult r;
        // A script that crashed has no usable exit code and is reported as 255.
        r.exitCode = status == QProcess::NormalExit ? code : 255;
        r.out = p->readAllStandardOutput();
        r.err = p->readAllStandardError();
        p->deleteLater();
        if (m_mode != Mode::Closed)
            done(r);
    });
    connect(p, &QProcess::errorOccurred, this, [this, p, done](QProcess::ProcessError e) {
        // A process that could not start emits no finished signal, so done is called from here
        // with 127. Other errors are left to the finished handler, or done could be called twice.
        if (e != QProcess::FailedToStart)
            return;
        p->deleteLater();
        if (m_mode != Mode::Closed)
            done({127, {}, QByteArrayLiteral("simulated adb server: cannot run the phone's script\n")});
    });
    p->start(QStringLiteral("/bin/sh"), QStringList{m_server.scriptPath()} + args);
}

void Connection::startShell(const QString& command, bool v2, const QString& verb)
{
    m_shellV2 = v2;
    QStringList args = selectorArgs() << verb;
    if (!command.isEmpty())
        args << command;
    // Empty data is skipped so that no packet without content goes out.
    const auto stream = [this](wire::ShellId id, const QByteArray& data) {
        if (data.isEmpty())
            return;
        send(m_shellV2 ? wire::shell_packet(id, data) : data);
    };
    // The service is accepted before a fault or the script plays out, so what follows is stream
    // data. Input is held by Busy while a fault's delay runs.
    send(wire::okay());
    m_mode = Mode::Busy;
    if (serverFault(args, [this, stream](const ServerFault& f) {
            if (f.kind == ServerFault::Cut) {
                stream(wire::Stdout, f.stdoutText);
                stream(wire::Stderr, f.stderrText);
                finish(); // no exit packet
            } else {
                cutOff();
            }
        }))
        return;

    m_state.markServerRunning();
    m_shell = new QProcess(this);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRENVO_SIM_STATE"), m_state.dir());
    m_shell->setProcessEnvironment(env);
    connect(m_shell, &QProcess::readyReadStandardOutput, this, [this] { onShellOutput(false); });
    connect(m_shell, &QProcess::readyReadStandardError, this, [this] { onShellOutput(true); });
    connect(m_shell, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
        // Output left in the pipes is relayed first, because the exit packet has to come last.
        onShellOutput(false);
        onShellOutput(true);
        // The code travels in a single byte, so 256 would arrive as 0. A raw stream has no place
        // for it and simply ends.
        if (m_shellV2)
            send(wire::shell_packet(wire::Exit, QByteArray(1, char(status == QProcess::NormalExit ? code : 255))));
        m_shell->deleteLater();
        finish();
    });
    connect(m_shell, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e != QProcess::FailedToStart)
            return;
        if (m_shellV2) {
            send(wire::shell_packet(wire::Stderr, "simulated adb server: cannot run the phone's script\n"));
            send(wire::shell_packet(wire::Exit, QByteArray(1, char(127))));
        }
        finish();
    });
    m_shell->start(QStringLiteral("/bin/sh"), QStringList{m_server.scriptPath()} + args);
    // process() continues after this returns and hands over any input that came along with the
    // service request.
    m_mode = Mode::Shell;
}

void Connection::onShellOutput(bool isStderr)
{
    if (!m_shell)
        return;
    const QByteArray data = isStderr ? m_shell->readAllStandardError() : m_shell->readAllStandardOutput();
    if (data.isEmpty())
        return;
    // Without the shell protocol adbd sends both streams down the one socket.
    send(m_shellV2 ? wire::shell_packet(isStderr ? wire::Stderr : wire::Stdout, data) : data);
}

void Connection::startReboot(const QString& mode)
{
    QStringList args = selectorArgs() << QStringLiteral("reboot");
    if (!mode.isEmpty())
        args << mode;
    m_mode = Mode::Busy;
    // OKAY waits for the script here, unlike in startShell, because a refused reboot has to be
    // answered with a failure instead.
    runScript(args, [this](const ScriptResult& r) {
        if (r.exitCode != 0) {
            failAndClose(QString::fromUtf8(r.err).trimmed());
            return;
        }
        send(wire::okay());
        finish();
    });
}
