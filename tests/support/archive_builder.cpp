/*
 * Writes a list of members, in the order given, as a ZIP or gzip-compressed tar file through
 * libarchive: a header for each member, then the data of regular files. archive_bytes() takes the
 * same path through a temporary file and reads it back.
 */
#include "support/archive_builder.h"

#include <QFile>
#include <QTemporaryDir>
#include <archive.h>
#include <archive_entry.h>

bool write_archive(const QString& path, ArchiveFormat format, const QList<ArchiveMember>& members, QString* error)
{
    archive* a = archive_write_new();
    if (format == ArchiveFormat::Zip) {
        archive_write_set_format_zip(a);
    } else {
        // Restricted pax writes plain ustar headers and adds extended ones only for what ustar
        // cannot hold.
        archive_write_set_format_pax_restricted(a);
        archive_write_add_filter_gzip(a);
    }
    // The error text belongs to the archive handle, so it is copied out before the handle is
    // freed.
    auto fail = [&] {
        if (error)
            *error = QString::fromLocal8Bit(archive_error_string(a));
        archive_write_free(a);
        return false;
    };
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return fail();
    for (const ArchiveMember& m : members) {
        archive_entry* e = archive_entry_new();
        const QByteArray name = m.name.toUtf8();
        archive_entry_set_pathname(e, name.constData());
        archive_entry_set_perm(e, static_cast<__LA_MODE_T>(m.mode));
        // A fixed time keeps the headers independent of when the test runs.
        archive_entry_set_mtime(e, 1700000000, 0);
        const QByteArray link = m.link.toUtf8();
        switch (m.kind) {
        case ArchiveMember::Kind::File:
            archive_entry_set_filetype(e, AE_IFREG);
            // The size has to be in the header, which goes out before the data.
            archive_entry_set_size(e, m.data.size());
            break;
        case ArchiveMember::Kind::Dir:
            archive_entry_set_filetype(e, AE_IFDIR);
            break;
        case ArchiveMember::Kind::Symlink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, link.constData());
            break;
        // A hard link has no content of its own: it names an earlier member and has size 0, and
        // m.data is not written.
        case ArchiveMember::Kind::Hardlink:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_hardlink(e, link.constData());
            archive_entry_set_size(e, 0);
            break;
        }
        const int rc = archive_write_header(a, e);
        archive_entry_free(e);
        // libarchive's codes get lower as they get worse, so a mere warning still counts as
        // written.
        if (rc < ARCHIVE_WARN)
            return fail();
        if (m.kind == ArchiveMember::Kind::File && !m.data.isEmpty()
            && archive_write_data(a, m.data.constData(), static_cast<size_t>(m.data.size())) < 0)
            return fail();
    }
    // Closing writes the end of the archive, so a write error may first show here.
    if (archive_write_close(a) != ARCHIVE_OK)
        return fail();
    archive_write_free(a);
    return true;
}

QByteArray archive_bytes(ArchiveFormat format, const QList<ArchiveMember>& members)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive"));
    if (!write_archive(path, format, members))
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
