#pragma once
// The backup folder format and the install commands of a restore (no widgets, no processes).
#include <QList>
#include <QString>
#include <QStringList>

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
// The phone folder of a package's "obb" or "data" copy.
QString phone_data_folder(const QString& kind, const QString& package);
// The two data-folder kinds, in the order they are copied.
QStringList data_folder_kinds();

// `install -r {apk}` for one file, `install-multiple -r {apks...}` for several; with `bypass`,
// "--bypass-low-target-sdk-block" right after "-r".
QStringList install_args(const QStringList& apks, bool bypass);

enum class InstallOutcome { Success, NeedsBypass, MissingSplit, Failed };
// How the phone answered an install (standard output and error joined).
InstallOutcome install_outcome(const QString& answer);
