/*
 * Runs a host program, blocking the calling thread until it ends or its time is up, and returns
 * its output and exit status. Both runners start the child through start_child and build the
 * result in finished_result; the streaming one also hands output on as it arrives. A failed start
 * throws CommandFailed and a missed deadline throws CommandTimeout, while a non-zero exit or a
 * crash comes back as an ordinary result. find_tool looks for a program in a given folder, then in
 * PATH.
 */
#include "bridge/process_runner.h"
#include "bridge/child_tree.h"
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString normalize_line_ends(QString text)
{
    // Pairs go first: with the steps swapped, "a\r\nb" would turn into "a\n\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString error_text(const std::exception& e)
{
    return QString::fromStdString(e.what());
}

namespace {
void hide_console(QProcess& p)
{
#ifdef Q_OS_WIN
    p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments* a) {
        a->flags |= CREATE_NO_WINDOW;
        a->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        a->startupInfo->wShowWindow = SW_HIDE;
    });
#else
    Q_UNUSED(p);
#endif
}
} // namespace

namespace {
void start_child(QProcess& p, ChildTree& tree, const QString& program, const QStringList& args)
{
    // The console settings must be in place before start(), which is when they are applied.
    hide_console(p);
    p.setProgram(program);
    p.setArguments(args);
    // Opened for reading only, so the child gets no input from this program.
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(30000)) {
        // The message is taken before kill() and the wait, which could replace it.
        const QString why = p.errorString();
        p.kill();
        p.waitForFinished(1000);
        throw CommandFailed(why.toStdString());
    }
    tree.started();
}

[[noreturn]] void kill_for_timeout(ChildTree& tree)
{
    tree.end();
    throw CommandTimeout("Command timed out");
}

ProcessResult finished_result(const QProcess& p, const QByteArray& out, const QByteArray& err)
{
    ProcessResult r;
    // -1 keeps a crash from passing as success with callers that test for exit code 0.
    r.exit_code = p.exitStatus() == QProcess::CrashExit ? -1 : p.exitCode();
    r.crashed = p.exitStatus() == QProcess::CrashExit;
#ifndef Q_OS_WIN
    // After a crash exit Qt 6.4 on Unix gives the terminating signal through exitCode().
    if (r.crashed)
        r.signal = p.exitCode();
#endif
    // Decoding waits for the complete bytes, so a multi-byte character split between two reads
    // stays whole.
    r.stdout_text = normalize_line_ends(QString::fromLocal8Bit(out));
    r.stderr_text = normalize_line_ends(QString::fromLocal8Bit(err));
    return r;
}
} // namespace

ProcessResult run_process(const QString& program, const QStringList& args, int timeout_ms, TreeKill tree_kill)
{
    QProcess p;
    ChildTree tree(p, tree_kill);
    start_child(p, tree, program, args);
    if (!p.waitForFinished(timeout_ms)) {
        // waitForFinished also returns false for a child that has already ended, so only one still
        // running counts as timed out.
        if (p.state() != QProcess::NotRunning)
            kill_for_timeout(tree);
        // A crash, or no particular error, falls through to the ordinary result.
        if (p.error() != QProcess::Crashed && p.error() != QProcess::UnknownError)
            throw CommandFailed(p.errorString().toStdString());
    }
    return finished_result(p, p.readAllStandardOutput(), p.readAllStandardError());
}

ProcessResult run_process_streaming(const QString& program, const QStringList& args, int timeout_ms,
                                    const std::function<void(const QByteArray&)>& on_output, TreeKill tree_kill)
{
    QProcess p;
    ChildTree tree(p, tree_kill);
    start_child(p, tree, program, args);
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    QByteArray err;
    for (;;) {
        // Short waits: each one lets the output that arrived meanwhile be handed on.
        const bool ended = p.waitForFinished(50) || p.state() == QProcess::NotRunning;
        // Read after the wait and before `ended` is acted on, so the last output of a finished
        // child is still handed on.
        const QByteArray piece = p.readAllStandardOutput();
        if (!piece.isEmpty()) {
            out += piece;
            // Runs on the calling thread with raw bytes, which may stop in the middle of a line or
            // character. A slow callback also delays the deadline check.
            if (on_output)
                on_output(piece);
        }
        err += p.readAllStandardError();
        if (ended)
            break;
        // Checked after `ended`, so a child that finishes right at the deadline still returns its
        // result.
        if (clock.elapsed() >= timeout_ms)
            kill_for_timeout(tree);
    }
    return finished_result(p, out, err);
}

QString find_tool(const QString& first_dir, const QString& file_name)
{
    if (!first_dir.isEmpty()) {
        const QString candidate = QDir(first_dir).filePath(file_name);
        if (QFileInfo::exists(candidate))
            return QDir::toNativeSeparators(QFileInfo(candidate).absoluteFilePath());
    }
    // PATH alone: copying the whole environment for it cost a worker more than the stat calls.
    const QString path = qEnvironmentVariable("PATH");
    const QChar sep = QDir::listSeparator();
    // Empty PATH entries are skipped, and the first folder holding the file wins.
    for (const QString& entry : path.split(sep, Qt::SkipEmptyParts)) {
        const QString candidate = QDir(entry).filePath(file_name);
        if (QFileInfo::exists(candidate))
            return QDir::toNativeSeparators(candidate);
    }
    // An empty string means the tool was not found.
    return {};
}
