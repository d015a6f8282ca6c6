/*
 * Runs one detached simulated adb server for the whole test process and steers it through files in
 * a temporary folder. ensureStarted() comes first: it creates the folder that pointAt() and
 * requestLog() build their paths on, and learns the port that socketSpec() returns. pointAt() can
 * then switch the running server to another state folder without a restart.
 */
#include "adb_server_rig.h"

#include "phone_sim.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <unistd.h>

AdbServerRig& AdbServerRig::instance()
{
    // Built on first use and destroyed at normal process exit, when the destructor ends the server
    // and removes its folder.
    static AdbServerRig rig;
    return rig;
}

AdbServerRig::~AdbServerRig()
{
    if (m_pid > 0)
        ::kill(pid_t(m_pid), SIGTERM);
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

QString AdbServerRig::serverPath()
{
    return QString::fromUtf8(BRENVO_SIM_ADB_SERVER);
}

QString AdbServerRig::realAdbPath()
{
    const QString script = QDir(PhoneSim::simulatorDir()).absolutePath();
    for (const QString& dir : qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        if (QDir(dir).absolutePath() == script)
            continue;
        const QFileInfo candidate(QDir(dir).filePath(QStringLiteral("adb")));
        if (candidate.isExecutable())
            return candidate.absoluteFilePath();
    }
    return {};
}

bool AdbServerRig::ensureStarted(QString* error)
{
    const auto failed = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Signal 0 delivers nothing and only tests that the process exists, so a server that has died
    // is started again in the same folder.
    if (m_pid > 0 && ::kill(pid_t(m_pid), 0) == 0)
        return true;
    if (m_dir.isEmpty()) {
        m_dir = QDir::tempPath() + QStringLiteral("/brenvo-adb-server-%1").arg(QCoreApplication::applicationPid());
        QDir().mkpath(m_dir);
    }
    const QString portFile = m_dir + QStringLiteral("/port");
    // A port file left by an earlier server would be taken for the new one's by the loop below.
    QFile::remove(portFile);
    const QStringList args{QStringLiteral("--script"), PhoneSim::adbPath(),
                           QStringLiteral("--state-file"), m_dir + QStringLiteral("/state"),
                           QStringLiteral("--port-file"), portFile,
                           QStringLiteral("--parent-pid"), QString::number(QCoreApplication::applicationPid()),
                           QStringLiteral("--log"), requestLog()};
    qint64 pid = 0;
    QProcess server;
    server.setProgram(serverPath());
    server.setArguments(args);
    server.setWorkingDirectory(m_dir);
    server.setStandardOutputFile(QProcess::nullDevice()); // the port comes by file
    // A detached process outlives the local QProcess object, so its pid is kept for the destructor
    // and the next liveness test.
    if (!server.startDetached(&pid))
        return failed(QStringLiteral("cannot start %1").arg(serverPath()));
    m_pid = pid;
    // Generous: a loaded test machine may take a while to start a Qt program.
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        QFile f(portFile);
        if (f.open(QIODevice::ReadOnly)) {
            // An empty file or text that is no number converts to 0, so a file caught before its
            // number was written is polled again.
            m_port = quint16(f.readAll().trimmed().toUInt());
            if (m_port != 0)
                return true;
        }
        QThread::msleep(20);
    }
    return failed(QStringLiteral("the simulated adb server did not report its port"));
}

void AdbServerRig::pointAt(const QString& stateDir) const
{
    QFile f(m_dir + QStringLiteral("/state.tmp"));
    if (f.open(QIODevice::WriteOnly)) {
        f.write(QFile::encodeName(stateDir));
        f.close();
        // Replaced in one step: the server reads the file at every request.
        std::rename(QFile::encodeName(m_dir + QStringLiteral("/state.tmp")).constData(),
                    QFile::encodeName(m_dir + QStringLiteral("/state")).constData());
    }
}

QString AdbServerRig::socketSpec() const
{
    return QStringLiteral("tcp:127.0.0.1:%1").arg(m_port);
}

QString AdbServerRig::requestLog() const
{
    return m_dir + QStringLiteral("/requests.log");
}
