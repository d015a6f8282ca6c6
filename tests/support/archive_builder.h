#pragma once
// Builds ZIP and gzip-compressed tar archives for tests, member by member, with libarchive.
#include <QByteArray>
#include <QList>
#include <QString>

struct ArchiveMember {
    enum class Kind { File, Dir, Symlink, Hardlink };
    QString name;          // written into the archive exactly as given ("../x", "/abs" ...)
    QByteArray data;       // File only
    Kind kind = Kind::File;
    QString link;          // Symlink target or Hardlink source member
    int mode = 0644;

    static ArchiveMember file(const QString& name, const QByteArray& data, int mode = 0644)
    {
        return {name, data, Kind::File, {}, mode};
    }
    static ArchiveMember dir(const QString& name) { return {name, {}, Kind::Dir, {}, 0755}; }
    static ArchiveMember symlink(const QString& name, const QString& target)
    {
        return {name, {}, Kind::Symlink, target, 0777};
    }
    static ArchiveMember hardlink(const QString& name, const QString& source)
    {
        return {name, {}, Kind::Hardlink, source, 0644};
    }
};

enum class ArchiveFormat { Zip, TarGz };

// Writes the archive to `path`; false with `error` set when libarchive refused.
bool write_archive(const QString& path, ArchiveFormat format, const QList<ArchiveMember>& members,
                   QString* error = nullptr);
// The same, returned as bytes (for serving over HTTP); empty on failure.
QByteArray archive_bytes(ArchiveFormat format, const QList<ArchiveMember>& members);
