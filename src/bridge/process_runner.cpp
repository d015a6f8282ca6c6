#include "bridge/process_runner.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

QString normalize_line_ends(QString text)
{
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

ProcessResult run_process(const QString& program, const QStringList& args, int timeout_ms)
{
    QProcess p;
    hide_console(p);
    p.setProgram(program);
    p.setArguments(args);
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(30000)) {
        const QString why = p.errorString();
        p.kill();
        p.waitForFinished(1000);
        throw CommandFailed(why.toStdString());
    }
    if (!p.waitForFinished(timeout_ms)) {
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished(-1);
            throw CommandTimeout("Command timed out");
        }
        if (p.error() != QProcess::Crashed && p.error() != QProcess::UnknownError)
            throw CommandFailed(p.errorString().toStdString());
    }
    ProcessResult r;
    r.exit_code = p.exitStatus() == QProcess::CrashExit ? -1 : p.exitCode();
    r.stdout_text = normalize_line_ends(QString::fromLocal8Bit(p.readAllStandardOutput()));
    r.stderr_text = normalize_line_ends(QString::fromLocal8Bit(p.readAllStandardError()));
    return r;
}

QString find_tool(const QString& first_dir, const QString& file_name)
{
    if (!first_dir.isEmpty()) {
        const QString candidate = QDir(first_dir).filePath(file_name);
        if (QFileInfo::exists(candidate))
            return QDir::toNativeSeparators(QFileInfo(candidate).absoluteFilePath());
    }
    const QString path = QProcessEnvironment::systemEnvironment().value(QStringLiteral("PATH"));
    const QChar sep = QDir::listSeparator();
    for (const QString& entry : path.split(sep, Qt::SkipEmptyParts)) {
        const QString candidate = QDir(entry).filePath(file_name);
        if (QFileInfo::exists(candidate))
            return QDir::toNativeSeparators(candidate);
    }
    return {};
}
