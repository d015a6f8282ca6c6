#pragma once
// Unpacking downloaded tool archives (ZIP, gzip-compressed tar) into a folder, without ever
// writing outside it.
#include <QString>
#include <QStringList>
#include <optional>

struct ExtractResult {
    bool ok = false;
    QString error;         // why the archive could not be read or a member not written
    int files = 0;         // regular files written
    QStringList skipped;   // members left out because they would reach outside the folder
};

// The member's place below the destination folder as a relative path with "/" separators:
// absolute names and drive letters lose their root, "", "." and ".." parts are dropped
// (so "../evil" becomes "evil" and "/abs" becomes "abs"). Absent when nothing is left.
std::optional<QString> safe_member_path(const QString& member_name);

// Where a symbolic link at `link_path` (relative, as given by safe_member_path) pointing to
// `target` ends up, relative to the destination folder; absent when the target is absolute
// or climbs out of the folder.
std::optional<QString> resolve_link_inside(const QString& link_path, const QString& target);

// The place of a member when the archive's top-level folder is dropped: the safe path without its
// first part. Absent for a member at the top level (or the top folder itself).
std::optional<QString> member_path_below_top(const QString& member_name);

// Extracts every member of `archive_path` into `dest_dir`, overwriting existing files.
// With `drop_top_folder` every member loses its first path part (member_path_below_top) and
// members at the archive's top level are left out.
// Directories are created, file permission bits are taken from the archive (without the
// set-id bits). Links that point outside `dest_dir`, and members whose path would pass
// through a symbolic link, are skipped. Fails when the archive cannot be read or a member
// cannot be written.
ExtractResult extract_archive(const QString& archive_path, const QString& dest_dir, bool drop_top_folder = false);

// Gives an unpacked tool the mode 0755 when it exists (archives made elsewhere often store
// none); does nothing on Windows.
void make_tool_executable(const QString& path);
