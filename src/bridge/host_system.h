#pragma once
#include <QString>

struct Settings;

// What kind of computer the advice is for: adb's USB permissions exist only on Linux, and the
// udev rules and the bridge itself come as packages by known names only on Debian and Ubuntu
// (and the distributions built on them).
enum class HostKind { Other, Linux, DebianLinux };

// True when an os-release file names Debian or Ubuntu as the system (ID) or as what it is built
// on (ID_LIKE, a list separated by spaces). Values may be quoted.
bool os_release_is_debian_like(const QString& os_release);

// The running computer's kind; on Linux the os-release file is read (Settings::os_release_path,
// /etc/os-release by default). An unreadable file counts as another Linux.
HostKind host_kind(const Settings& settings);

// What the technician can do when the platform tools cannot be downloaded, two lines: the way
// to get adb without the internet, then that the program takes it up by itself. `data_dir` is
// the folder the log's "Data folder:" line names (the archive's top folder "platform-tools"
// lands inside it).
QString adb_offline_advice(HostKind host, const QString& data_dir);
