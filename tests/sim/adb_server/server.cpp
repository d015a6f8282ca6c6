/*
 * Accepts clients on loopback and gives each socket a Connection of its own, while keeping what
 * connections share: the scratch folders and the install sessions. claimDir() and releaseDir()
 * pair up around one transfer, and dropSession() gives back the folder of the session it forgets.
 * The state folder is looked up afresh by each call of state().
 */
#include "server.h"

#include "connection.h"

#include <QDir>
#include <QFile>
#include <QTcpSocket>

Server::Server(QString scriptPath, QString stateDir, QString stateFile, QObject* parent)
    : QObject(parent), m_script(std::move(scriptPath)), m_stateDir(std::move(stateDir)), m_stateFile(std::move(stateFile)),
      m_scratch(QDir::tempPath() + QStringLiteral("/adb-server-XXXXXX"))
{
    connect(&m_tcp, &QTcpServer::newConnection, this, &Server::onNewConnection);
    // A busy test machine may open many connections at once (a rack of phones polled together).
    m_tcp.setMaxPendingConnections(256);
}

bool Server::listen(quint16 port)
{
    return m_scratch.isValid() && m_tcp.listen(QHostAddress::LocalHost, port);
}

StateFolder Server::state() const
{
    if (!m_stateFile.isEmpty()) {
        QFile f(m_stateFile);
        if (f.open(QIODevice::ReadOnly))
            return StateFolder(QString::fromUtf8(f.readAll()).trimmed());
        // An unreadable file gives an empty path, for which usable() is false; m_stateDir is not
        // tried instead.
        return StateFolder(QString());
    }
    return StateFolder(m_stateDir);
}

QString Server::claimDir(const QString& serial)
{
    QString name = serial.isEmpty() ? QStringLiteral("any") : serial;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    // Serial "a/b" gets a_b/1 first and a_b/2 while that is still claimed; once 1 is released, it
    // is handed out again.
    for (int k = 1;; ++k) {
        const QString dir = m_scratch.path() + QLatin1Char('/') + name + QLatin1Char('/') + QString::number(k);
        if (m_claimed.contains(dir))
            continue;
        m_claimed.insert(dir);
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        return dir;
    }
}

void Server::releaseDir(const QString& dir)
{
    QDir(dir).removeRecursively();
    m_claimed.remove(dir);
}

int Server::createSession(const InstallSession& s)
{
    const int id = m_nextSession++;
    m_sessions.insert(id, s);
    return id;
}

// The pointer leads into the hash, so use it before a session is added or removed. Null for an
// unknown id.
InstallSession* Server::session(int id)
{
    auto it = m_sessions.find(id);
    return it == m_sessions.end() ? nullptr : &it.value();
}

void Server::dropSession(int id)
{
    if (InstallSession* s = session(id))
        releaseDir(s->dir);
    m_sessions.remove(id);
}

void Server::onNewConnection()
{
    while (QTcpSocket* socket = m_tcp.nextPendingConnection())
        new Connection(socket, *this);
}

void Server::logRequest(const QString& request) const
{
    if (m_requestLog.isEmpty())
        return;
    QFile f(m_requestLog);
    if (f.open(QIODevice::Append))
        f.write(request.toUtf8() + '\n');
}
