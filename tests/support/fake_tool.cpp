#include "support/fake_tool.h"
#include <QDir>
#include <QFile>

namespace {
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
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                     | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                     | QFileDevice::ExeOther);
    return path;
}

void set_path(const QString& dir, bool only)
{
    if (only)
        qputenv("PATH", QFile::encodeName(dir));
    else
        qputenv("PATH", QFile::encodeName(dir) + ':' + original_path);
}

void restore_path()
{
    qputenv("PATH", original_path);
}
