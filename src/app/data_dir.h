#pragma once
#include <QString>

// The folder that takes everything the program writes by itself: the tool folders, the
// downloaded launcher and firmware files, "backups" and "icons_cache".
//
// A copy unpacked anywhere, or run from its build folder, keeps them next to itself as long as
// it may write there. An installed package (its program sits in a system folder such as
// /usr/bin) and any copy in a folder it may not write use the platform's per-user data folder
// instead; that folder is created here. Without a per-user folder (no home) the program folder
// stays the answer and the first download reports the failure.
struct DataDirChoice {
    QString path;
    bool per_user = false;
};
DataDirChoice choose_data_dir(const QString& program_dir, bool program_dir_writable, bool packaged,
                              const QString& user_data_dir);

// True when a file can be created in `dir`. Asked by trying, not by the permission bits: they
// say "writable" for root on a read-only mount and for Windows' Program Files folders alike.
bool is_writable_dir(const QString& dir);

// The platform's per-user data folder for this program (~/.local/share/brenvo-device-manager
// on Linux, %APPDATA%\brenvo-device-manager on Windows, ~/Library/Application Support/... on
// macOS). Reads the home and data-folder variables of the platform through the toolkit.
QString user_data_dir();
