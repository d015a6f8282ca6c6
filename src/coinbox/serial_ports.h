#pragma once
// Finding the serial ports of the computer, per operating system.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// macOS: the USB-serial device names under `dev_dir` ("/dev"), tty forms before cu forms,
// each path once. Within a pattern, the order of the folder listing.
QStringList mac_serial_ports(const QString& dev_dir);
// Linux and the rest: ttyUSB*, then ttyACM*, then the ttyS* ports that `usable` accepts
// (the program may read and write them).
QStringList linux_serial_ports(const QString& dev_dir, const std::function<bool(const QString&)>& usable);
// Windows: the registry's list when the key could be read, otherwise the names COM1..COM19
// that `opens` can open.
QStringList windows_serial_ports(const std::optional<QStringList>& registry,
                                 const std::function<bool(const QString&)>& opens);

// The ports of the running system (`system` as platform_system gives it). Throws
// std::runtime_error when the scan itself fails.
QStringList scan_serial_ports(const QString& system, const QString& dev_dir);
