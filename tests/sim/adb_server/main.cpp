// adb_server: a stand-in for the adb server that the distribution's adb client talks to
// (ADB_SERVER_SOCKET=tcp:127.0.0.1:PORT). Each request is handed to the simulated phone of
// tests/sim/phone, so both stand-ins share one phone.
//
//   adb_server --script tests/sim/phone/adb (--state DIR | --state-file FILE) [--port N]
//
// Prints "port N" on stdout once it listens; runs until killed.
#include "server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <csignal>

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
    args.addOptions({script, state, stateFile, port});
    args.addHelpOption();
    args.process(app);
    QTextStream err(stderr);
    if (!args.isSet(script) || (args.isSet(state) == args.isSet(stateFile))) {
        err << "adb_server: give --script and one of --state or --state-file\n";
        return 2;
    }
    Server server(args.value(script), args.value(state), args.value(stateFile));
    if (!server.listen(quint16(args.value(port).toUInt()))) {
        err << "adb_server: cannot listen on 127.0.0.1:" << args.value(port) << "\n";
        return 1;
    }
    QTextStream out(stdout);
    out << "port " << server.port() << Qt::endl;
    return app.exec();
}
