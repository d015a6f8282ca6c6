// One client connection of the simulated adb server: the host request, the device it chose,
// and then the device service (shell, exec, sync, install, reboot), each handed to the
// script stand-in of the simulated phone with its streams relayed in the service's framing.
#pragma once

#include "state_folder.h"

#include <QByteArray>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

class QTcpSocket;
class Server;

class Connection : public QObject
{
    Q_OBJECT
public:
    Connection(QTcpSocket* socket, Server& server);
    ~Connection() override;

private:
    enum class Mode {
        Host,        // waiting for a host request
        Service,     // a device was chosen: waiting for its service request
        Shell,       // a shell or exec stream runs: input goes to the phone's stdin
        InstallData, // receiving an APK of a known size
        Sync,        // sync requests
        SyncSend,    // receiving DATA chunks of a SEND
        Busy,        // waiting for the phone; input waits
        Closed,
    };

    struct ScriptResult
    {
        int exitCode = 0;
        QByteArray out;
        QByteArray err;
    };
    using Done = std::function<void(const ScriptResult&)>;

    void onReadyRead();
    void process();
    void hostRequest(const QString& req);
    bool deviceHostRequest(const QString& req);
    bool transportRequest(const QString& req);
    void serviceRequest(const QString& req);

    // ---- running the script stand-in
    QStringList selectorArgs() const { return m_selector.scriptArgs(); }
    static QString joined(const QStringList& args) { return args.join(QLatin1Char(' ')); }
    // Runs the script with `args` and calls `done` with everything it printed.
    void runScript(const QStringList& args, Done done);
    // A server-only fault rule for this call, acted out after its delay; true when one fired.
    bool serverFault(const QStringList& args, std::function<void(const ServerFault&)> act);
    void after(double seconds, std::function<void()> fn);

    // ---- services
    void startShell(const QString& command, bool v2, const QString& verb);
    void onShellOutput(bool isStderr);
    void startReboot(const QString& mode);
    bool startInstall(const QStringList& words);
    void installDataComplete();
    void finishStreamedInstall(const ScriptResult& r, const QString& file);
    void processSync();
    void syncRequest(const QByteArray& id, const QString& path);
    void syncStat(const QByteArray& id, const QString& path);
    void syncList(const QByteArray& id, const QString& path);
    void syncSendDone();
    void syncRecv(const QString& path);

    QString scratchDir(); // claimed for this connection, released with it
    QStringList m_claimed;

    // ---- answering
    void send(const QByteArray& bytes);
    void finish();      // all sent, then the connection ends
    void cutOff();      // the connection ends at once, whatever is in flight
    void failAndClose(const QString& message);
    void onDisconnected();

    QTcpSocket* m_socket;
    Server& m_server;
    StateFolder m_state;
    Mode m_mode = Mode::Host;
    QByteArray m_in;
    Selector m_selector;
    DeviceEntry m_device;

    QPointer<QProcess> m_shell;
    bool m_shellV2 = false;

    // install of a known size (streamed install or one split of a session)
    qint64 m_dataLeft = 0;
    qint64 m_dropAfter = -1; // a "drop" rule: bytes still taken before the transport closes
    std::unique_ptr<QFile> m_dataFile;
    std::function<void()> m_dataDone;

    // sync SEND
    QStringList m_sendArgs;
    std::optional<ServerFault> m_sendFault;
};
