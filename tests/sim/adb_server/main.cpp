// adb_server: a stand-in for the adb server that the distribution's adb client talks to
// (ADB_SERVER_SOCKET=tcp:127.0.0.1:PORT). Each request is handed to the simulated phone of
// tests/sim/phone, so both stand-ins share one phone.
//
//   brenvo_sim_adb_server --script tests/sim/phone/adb (--state DIR | --state-file FILE)
//                         [--port N] [--port-file FILE] [--parent-pid PID] [--log FILE]
//
// Prints "port N" on stdout (and N into --port-file) once it listens; runs until killed or
// until the process --parent-pid names is gone (a test that crashed leaves no server behind).
// --log appends every request the client sends, one per line.
#include "server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QTimer>

#include <csignal>
#include <cerrno>
#include <sys/types.h>

int main(int argc, char** argv)
{
    // A client that goes away mid-answer must not take the server with it.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCommandLineParser args;
    const QCommandLineOption script(QStringLiteral("script"), QStringLiteral("The phone's script stand-in."), QStringLiteral("path"));
    const QCommandLineOption state(QStringLiteral("state"), QStringLiteral("The phone's state folder."), QStringLiteral("dir"));
    const QCommandLineOption stateFile(QStringLiteral("state-file"), QStringLiteral("A file naming the state folder."),
                                       QStringLiteral("file"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."), QStringLiteral("n"),
                                  QStringLiteral("0"));
    const QCommandLineOption portFile(QStringLiteral("port-file"), QStringLiteral("Write the port here."), QStringLiteral("file"));
    const QCommandLineOption parentPid(QStringLiteral("parent-pid"), QStringLiteral("Quit when this process ends."), QStringLiteral("pid"));
    const QCommandLineOption log(QStringLiteral("log"), QStringLiteral("Append every request to this file."), QStringLiteral("file"));
    args.addOptions({script, state, stateFile, port, portFile, parentPid, log});
    args.addHelpOption();
    args.process(app);
    QTextStream err(stderr);
    if (!args.isSet(script) || (args.isSet(state) == args.isSet(stateFile))) {
        err << "adb_server: give --script and one of --state or --state-file\n";
        return 2;
    }
    Server server(args.value(script), args.value(state), args.value(stateFile));
    server.setRequestLog(args.value(log));
    if (!server.listen(quint16(args.value(port).toUInt()))) {
        err << "adb_server: cannot listen on 127.0.0.1:" << args.value(port) << "\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "port " << server.port() << Qt::endl;
    if (args.isSet(portFile)) {
        QSaveFile f(args.value(portFile));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(QByteArray::number(server.port()) + '\n');
            f.commit();
        }
    }
    QTimer watch;
    if (args.isSet(parentPid)) {
        const pid_t parent = pid_t(args.value(parentPid).toLongLong());
        QObject::connect(&watch, &QTimer::timeout, &app, [parent] {
            if (::kill(parent, 0) != 0 && errno == ESRCH)
                QCoreApplication::quit();
        });
        watch.start(500);
    }
    return app.exec();
}
