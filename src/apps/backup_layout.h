#pragma once
// The backup folder format and the install commands of a restore (no widgets, no processes).
#include "bridge/process_runner.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One package folder found in a chosen backup folder.
struct BackupPackage {
    QString name;      // the folder's name: the package id
    QString dir;       // its path
    QStringList apks;  // paths of its "*.apk" files, in the order the file system lists them
};

// The APK paths on the phone from `pm path {package}` ("package:" removed, blanks dropped).
QStringList apk_paths(const QString& pm_path_output);
// The package folders of a chosen folder: every direct sub-folder holding "*.apk" files, else the
// folder itself when it holds some. Empty when there is none.
QList<BackupPackage> find_backup_packages(const QString& folder);
// Makes the folder this backup run pulls a package's new copy into, beside the package folder:
// "{folder}/.{package}.incoming-{n}", the first n not taken, so that two runs backing up the same
// package never share one. Its leading dot means it can never be a package id, so a restore passes
// over it without a word. Empty when the folder cannot be made.
QString make_staging_folder(const QString& backup_folder, const QString& package);
// Where an earlier copy waits while the new one is moved into its place: "{folder}/.{package}.previous".
QString previous_folder(const QString& backup_folder, const QString& package);
// Why the APK paths of `pm path` cannot be pulled, empty when they can: each must be absolute, end
// in ".apk" and end in a plain file name, named once. A listing such as "package:/sdcard/Download/.."
// would otherwise pull a whole phone folder next to the package folder.
QString apk_paths_problem(const QStringList& paths);
// Whether a local data folder holds anything to push; hidden entries (".nomedia") count.
bool folder_has_content(const QString& path);
// The two file-system calls a replacement makes; a test puts a refusing one in their place.
struct FolderOps {
    std::function<bool(const QString& from, const QString& to)> rename;
    std::function<bool(const QString& dir)> remove_tree;
};
const FolderOps& real_folder_ops();

struct FolderReplacement {
    bool done = false;
    QString why;     // why it was not done; the earlier copy is then in place and whole
    QString warning; // done, but the earlier copy set aside could not be deleted: where it is
};
// Puts `staging_dir` in the place of `package_dir`: the earlier copy is moved aside to
// `previous_dir`, the new one renamed into place, and only then is the earlier one deleted.
// Replacements run one at a time in this program, so two runs of the same package end with one
// whole copy each time, never a mix.
FolderReplacement replace_package_folder(const QString& staging_dir, const QString& package_dir,
                                         const QString& previous_dir, const FolderOps& ops = real_folder_ops());
// The phone folder of a package's "obb" or "data" copy.
QString phone_data_folder(const QString& kind, const QString& package);
// The two data-folder kinds, in the order they are copied.
QStringList data_folder_kinds();

// `install -r {apk}` for one file, `install-multiple -r {apks...}` for several; with `bypass`,
// "--bypass-low-target-sdk-block" right after "-r".
QStringList install_args(const QStringList& apks, bool bypass);

// `pm path {package}` listed at least one APK on its own "package:" line and no refusal (exit 1 and nothing printed for an
// unknown id, tests/fixtures/android/pm-path.unknown.txt).
bool lists_apk_paths(const ProcessResult& r);
// Why `pm path` listed nothing: its refusal line, or "the phone lists no APK for it".
QString apk_listing_refusal(const ProcessResult& r);
// `mkdir -p` made the folder: exit 0 and no refusal line (it prints nothing, mkdir-p.success.txt).
bool folder_made(const ProcessResult& r);
// The closing text of a backup or restore with failures: what succeeded, then how many failed.
QString summary_with_failures(const QString& done_text, int failed);

enum class InstallOutcome { Success, NeedsBypass, MissingSplit, Failed };
// How the phone answered an install: success by its own "Success" line (`install_accepted`),
// the refusal by the code in its refusal line.
InstallOutcome install_outcome(const ProcessResult& answer);
