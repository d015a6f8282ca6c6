/*
 * Unpacks a zip or tar archive, gzip-compressed or not, into one folder. Each member name is first
 * reduced to a relative path, then the folders above it are checked for links, and only then is
 * the member written according to its kind. Members that do not fit are listed as skipped and the
 * run goes on, while a read or write failure ends it with an error and leaves what was already
 * unpacked in place. The order in the archive matters: a hard link can only copy a file unpacked
 * before it.
 */
#include "bridge/archive_extract.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <archive.h>
#include <archive_entry.h>
#include <memory>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
// Reduces a name to plain parts. ".." is dropped, not resolved: "C:\a\..\b" loses its drive letter
// and gives "a", "b", so the joined path cannot climb above the folder it is put under.
QStringList clean_parts(QString name)
{
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter())
        name = name.mid(2); // drive letter
    QStringList parts;
    for (const QString& p : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p != QLatin1String(".") && p != QLatin1String(".."))
            parts << p;
    }
    return parts;
}

QString entry_name(archive_entry* e)
{
    // The UTF-8 form can be null when the stored name cannot be converted; the local form is then
    // tried. With neither, the name is empty and the member is passed over.
    if (const char* u = archive_entry_pathname_utf8(e))
        return QString::fromUtf8(u);
    if (const char* l = archive_entry_pathname(e))
        return QString::fromLocal8Bit(l);
    return {};
}

QString link_text(const char* utf8, const char* local)
{
    if (utf8)
        return QString::fromUtf8(utf8);
    if (local)
        return QString::fromLocal8Bit(local);
    return {};
}

bool is_link(const QString& path)
{
    // isSymbolicLink() looks at the entry itself, so a link whose target is missing is still
    // found, and Windows shortcut files do not count.
    return QFileInfo(path).isSymbolicLink();
}

// None of the folders between `root` and the member (the member itself excluded) is a link.
bool parents_are_plain(const QString& root, const QString& rel)
{
    const QStringList parts = rel.split(QLatin1Char('/'));
    QString path = root;
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        if (is_link(path))
            return false;
    }
    return true;
}

// Clears the way for a new file or link at `path`: an old link there goes (it is never
// written through), and so does an old file unless `keep_file` (it is then replaced whole).
bool clear_place(const QString& path, QString* error, bool keep_file = false)
{
    const QFileInfo fi(path);
    // The link test must come first: exists() and isDir() follow a link, so a dangling one would
    // look like a free place and a link to a folder like a folder.
    if (fi.isSymbolicLink() || (fi.exists() && !fi.isDir() && !keep_file)) {
        if (!QFile::remove(path)) {
            *error = QStringLiteral("Cannot replace '%1'").arg(path);
            return false;
        }
        return true;
    }
    if (fi.isDir()) {
        *error = QStringLiteral("Cannot replace folder '%1' with a file").arg(path);
        return false;
    }
    return true;
}

bool make_parent(const QString& path, QString* error)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) {
        *error = QStringLiteral("Cannot create folder '%1'").arg(parent);
        return false;
    }
    return true;
}

// Set 04755 becomes 0755, and a read-only 0444 becomes 0644.
void apply_mode(const QString& path, unsigned mode)
{
#ifdef Q_OS_UNIX
    // Never set-id or sticky; the owner can always read and write what was unpacked.
    ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>((mode & 0777u) | 0600u));
#else
    Q_UNUSED(path);
    Q_UNUSED(mode);
#endif
}

bool write_data(archive* a, const QString& path, QString* error)
{
    // QSaveFile writes to a temporary file and renames it on commit(), so any early return here
    // leaves an earlier file at the path untouched.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("Cannot write '%1': %2").arg(path, out.errorString());
        return false;
    }
    char buf[65536];
    for (;;) {
        const la_ssize_t n = archive_read_data(a, buf, sizeof buf);
        if (n == 0)
            break;
        // Any negative count ends the member, a warning included, so data that was read only in
        // part is never committed.
        if (n < 0) {
            *error = QString::fromLocal8Bit(archive_error_string(a));
            return false;
        }
        if (out.write(buf, n) != n) {
            *error = QStringLiteral("Cannot write '%1': %2").arg(path, out.errorString());
            return false;
        }
    }
    if (!out.commit()) {
        *error = QStringLiteral("Cannot write '%1': %2").arg(path, out.errorString());
        return false;
    }
    return true;
}

struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
} // namespace

std::optional<QString> safe_member_path(const QString& member_name)
{
    const QStringList parts = clean_parts(member_name);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QLatin1Char('/'));
}

std::optional<QString> member_path_below_top(const QString& member_name)
{
    const QStringList parts = clean_parts(member_name);
    if (parts.size() < 2)
        return std::nullopt;
    // "tools/bin/adb" gives "bin/adb"; "tools/" or a lone "readme.txt" has a single part and gives
    // nothing.
    return parts.mid(1).join(QLatin1Char('/'));
}

// Follows the target from the link's own folder by text alone, without looking at the disk. For
// the link "lib/a/x", "../b" gives "lib/b", while "../../../b" runs out of folders at the third
// ".." and gives nothing. Absolute targets and drive letters are refused outright.
std::optional<QString> resolve_link_inside(const QString& link_path, const QString& target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1Char('\\'))
        || (target.size() >= 2 && target[1] == QLatin1Char(':')))
        return std::nullopt;
    QStringList stack = link_path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!stack.isEmpty())
        stack.removeLast(); // the link's own name
    QString t = target;
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const QString& p : t.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (stack.isEmpty())
                return std::nullopt;
            stack.removeLast();
        } else {
            stack << p;
        }
    }
    return stack.join(QLatin1Char('/'));
}

ExtractResult extract_archive(const QString& archive_path, const QString& dest_dir, bool drop_top_folder)
{
    // The same function maps member names and hard link targets, so both lose the top folder
    // together and still refer to the same files.
    const auto place = drop_top_folder ? member_path_below_top : safe_member_path;
    ExtractResult r;
    const QString root = QDir(dest_dir).absolutePath();
    if (!QDir().mkpath(root)) {
        r.error = QStringLiteral("Cannot create folder '%1'").arg(root);
        return r;
    }

    // The deleter frees the reader on every return below.
    std::unique_ptr<archive, ArchiveDeleter> a(archive_read_new());
    archive_read_support_format_zip(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_filter_gzip(a.get());
#ifdef Q_OS_WIN
    const int opened = archive_read_open_filename_w(a.get(), reinterpret_cast<const wchar_t*>(archive_path.utf16()), 65536);
#else
    const int opened = archive_read_open_filename(a.get(), QFile::encodeName(archive_path).constData(), 65536);
#endif
    if (opened != ARCHIVE_OK) {
        r.error = QString::fromLocal8Bit(archive_error_string(a.get()));
        return r;
    }

    archive_entry* e = nullptr;
    for (;;) {
        const int rc = archive_read_next_header(a.get(), &e);
        if (rc == ARCHIVE_EOF)
            break;
        // A header that came with only a warning (ARCHIVE_WARN, -20) is still unpacked; the lower
        // codes for failed and fatal end the run.
        if (rc < ARCHIVE_WARN) {
            r.error = QString::fromLocal8Bit(archive_error_string(a.get()));
            return r;
        }
        const QString name = entry_name(e);
        const std::optional<QString> rel = place(name);
        if (!rel)
            continue; // the archive's root itself (or, dropping the top folder, a member beside it)
        // An earlier member may have created a link where this one expects a folder. After a link
        // "lib", a member "lib/a" is skipped instead of being written through it.
        if (!parents_are_plain(root, *rel)) {
            r.skipped << name;
            continue;
        }
        const QString path = root + QLatin1Char('/') + *rel;
        const char* hardlink = archive_entry_hardlink(e);
        const auto type = archive_entry_filetype(e);

        if (hardlink && archive_entry_size(e) == 0) {
            // A second name for a file unpacked before: copied, and only from inside the folder.
            const std::optional<QString> src_rel = place(link_text(archive_entry_hardlink_utf8(e), hardlink));
            const QString src = src_rel ? root + QLatin1Char('/') + *src_rel : QString();
            // The source must already be on disk as a regular file; isFile() follows links, hence
            // the separate link test.
            if (!src_rel || !parents_are_plain(root, *src_rel) || is_link(src) || !QFileInfo(src).isFile()) {
                r.skipped << name;
                continue;
            }
            // A member linked to itself must stop here, since clearing the place would delete the
            // very file to be copied.
            if (src == path)
                continue;
            if (!clear_place(path, &r.error) || !make_parent(path, &r.error))
                return r;
            // QFile::copy() never overwrites, which is why the place was cleared without keeping
            // an old file.
            if (!QFile::copy(src, path)) {
                r.error = QStringLiteral("Cannot write '%1'").arg(path);
                return r;
            }
            ++r.files;
        } else if (type == AE_IFDIR) {
            // mkpath() would be content with a link to a folder, and the link would then stand in
            // for the real one.
            if (is_link(path) && !QFile::remove(path)) {
                r.error = QStringLiteral("Cannot replace '%1'").arg(path);
                return r;
            }
            if (!QDir().mkpath(path)) {
                r.error = QStringLiteral("Cannot create folder '%1'").arg(path);
                return r;
            }
        } else if (type == AE_IFLNK) {
            const QString target = link_text(archive_entry_symlink_utf8(e), archive_entry_symlink(e));
#ifdef Q_OS_UNIX
            // Only the yes or no counts here; the link is created below with its target text as
            // stored, so it stays relative.
            if (!resolve_link_inside(*rel, target)) {
                r.skipped << name;
                continue;
            }
            if (!clear_place(path, &r.error) || !make_parent(path, &r.error))
                return r;
            if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0) {
                r.error = QStringLiteral("Cannot create link '%1'").arg(path);
                return r;
            }
#else
            r.skipped << name; // links need privileges on this system
#endif
        } else if (type == AE_IFREG || (hardlink && archive_entry_size(e) > 0)) {
            // An old file is kept until write_data() commits the new one over it, but an old link
            // or folder is still dealt with first. A name that occurs twice thus ends with the
            // later content.
            if (!clear_place(path, &r.error, true) || !make_parent(path, &r.error)
                || !write_data(a.get(), path, &r.error))
                return r;
            // The mode is set after the commit because the file does not exist under this name
            // before it.
            apply_mode(path, archive_entry_perm(e));
            ++r.files;
        } else {
            r.skipped << name; // devices, pipes and the like have no place in a tool archive
        }
    }
    // Reached only at the archive's end. Skipped members do not clear it, so a caller that needs
    // every member must look at the skipped list as well.
    r.ok = true;
    return r;
}

// Sets the mode to 0755, whatever it was before; a missing file is passed over, and on Windows
// nothing is done.
void make_tool_executable(const QString& path)
{
#ifndef Q_OS_WIN
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                        | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup
                                        | QFile::ReadOther | QFile::ExeOther);
#else
    Q_UNUSED(path);
#endif
}
