/*
 * Makes shell scripts that stand in for real tools, puts them on PATH and follows the processes
 * they start. A test writes a script, calls set_path(), and afterwards restore_path(); a pid the
 * script left in a file goes through pid_in_file() to process_running().
 */
#include "support/fake_tool.h"
#include <cerrno>
#include <csignal>
#include <QDir>
#include <QFile>

namespace {
// Read during static initialisation, so it holds PATH as it was before any test could change it.
const QByteArray original_path = qgetenv("PATH");
}

QString write_script(const QString& dir, const QString& name, const QString& body)
{
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write("#!/bin/sh\n");
    f.write(body.toUtf8());
    f.write("\n");
    // Closed before returning because Linux refuses to execute a file that is still open for
    // writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                     | QFileDevice::ExeOther);
    return path;
}

void set_path(const QString& dir, bool only)
{
    // The folder goes before the original PATH, not the current one, so a second call replaces the
    // first folder.
    if (only)
        qputenv("PATH", QFile::encodeName(dir));
    else
        qputenv("PATH", QFile::encodeName(dir) + ':' + original_path);
}

void restore_path()
{
    qputenv("PATH", original_path);
}

bool process_running(qint64 pid)
{
    // kill() takes 0 and negative numbers as process groups.
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        // "pid (comm) S ...": the state follows the last ')'.
        const QByteArray line = stat.readAll();
        // The command name may itself contain ')': in "42 (a) b) S" the last one is at 8 and the
        // state at 10.
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && line.size() > close + 2 && line.at(close + 2) != 'Z' && line.at(close + 2) != 'X';
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

qint64 pid_in_file(const QString& file, int word)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll()).split(QLatin1Char(' '), Qt::SkipEmptyParts).value(word).trimmed().toLongLong();
}
