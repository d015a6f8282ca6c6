// AdbServerRig: one simulated adb server (tests/sim/adb_server) per test process, so the
// distribution's adb client can stand in front of the simulated phone. PhoneSim::activate()
// uses it when the real client is chosen; a test rarely needs it directly.
#pragma once

#include <QString>

class AdbServerRig
{
public:
    static AdbServerRig& instance();

    // Starts the server once (it follows the test from phone to phone); false with `error` set
    // when it does not come up.
    bool ensureStarted(QString* error = nullptr);
    // The state folder the server hands its requests to.
    void pointAt(const QString& stateDir) const;
    QString socketSpec() const;  // "tcp:127.0.0.1:PORT", the client's ADB_SERVER_SOCKET
    QString requestLog() const;  // every request the server was sent, one per line
    static QString serverPath(); // the built executable
    // The distribution's client: the first `adb` on PATH that is not the script stand-in.
    static QString realAdbPath();

    ~AdbServerRig();
    AdbServerRig(const AdbServerRig&) = delete;
    AdbServerRig& operator=(const AdbServerRig&) = delete;

private:
    AdbServerRig() = default;

    QString m_dir; // the server's files: state pointer, port, request log
    qint64 m_pid = 0;
    quint16 m_port = 0;
};
