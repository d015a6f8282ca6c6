/*
 * Picks the program's own folder or a per-user one from facts the caller passes in, and offers the
 * write probe and the platform path that can supply two of them.
 */
#include "app/data_dir.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

DataDirChoice choose_data_dir(const QString& program_dir, bool program_dir_writable, bool packaged,
                              const QString& user_data_dir)
{
    if ((program_dir_writable && !packaged) || user_data_dir.isEmpty())
        return {QDir(program_dir).absolutePath(), false};
    const QString path = QDir(user_data_dir).absolutePath();
    QDir().mkpath(path);
    return {path, true};
}

bool is_writable_dir(const QString& dir)
{
    // The probe file is deleted again when this object goes out of scope.
    QTemporaryFile probe(QDir(dir).filePath(QStringLiteral(".write-probe-XXXXXX")));
    return probe.open();
}

QString user_data_dir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}
