// The simulated adb server: listens on a loopback port and gives every client connection a
// handler of its own. It keeps what outlives one connection: the split-install sessions and
// the folder where received files wait for the script stand-in.
#pragma once

#include "state_folder.h"

#include <QHash>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

struct InstallSession
{
    QString serialArgs; // the selector of the create, joined
    QStringList options;
    QString dir;
    QStringList files;
};

class Server : public QObject
{
    Q_OBJECT
public:
    // `stateDir` fixes the state folder; `stateFile` names a file holding its path, read at
    // every request, so one server can follow a test from phone to phone.
    Server(QString scriptPath, QString stateDir, QString stateFile, QObject* parent = nullptr);

    bool listen(quint16 port);
    quint16 port() const { return m_tcp.serverPort(); }

    StateFolder state() const;
    void setRequestLog(const QString& path) { m_requestLog = path; }
    void logRequest(const QString& request) const;
    QString scriptPath() const { return m_script; }
    // A folder of the server's for the files of one transfer to `serial`: the first free one of
    // that phone, so a call repeated after another ends names the same file (calls.log and the
    // fault rules of a test see the same call both times). Free again after releaseDir.
    QString claimDir(const QString& serial);
    void releaseDir(const QString& dir);

    int createSession(const InstallSession& s);
    InstallSession* session(int id);
    void dropSession(int id);

private:
    void onNewConnection();

    QTcpServer m_tcp;
    QString m_script;
    QString m_stateDir;
    QString m_stateFile;
    QString m_requestLog;
    QTemporaryDir m_scratch;
    QSet<QString> m_claimed;
    int m_nextSession = 1000;
    QHash<int, InstallSession> m_sessions;
};
