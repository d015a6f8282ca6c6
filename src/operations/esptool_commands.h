#pragma once
// Which flashing-tool release to fetch and which argument lists to hand the tool.
#include <QString>
#include <QStringList>
#include <optional>

// The release archive's key for a system and machine: "Windows", "Darwin_arm64",
// "Darwin_x86_64", and for Linux and every other system "Linux_aarch64" (aarch64, arm64),
// "Linux_armv7" (armv7*, armv8l: a 32-bit system on a 64-bit processor, armhf) or "Linux".
QString esptool_archive_key(const QString& system, const QString& machine);
// "esptool.zip" for the Windows archive, "esptool.tar.gz" for the others.
QString esptool_archive_name(const QString& key);
// "esptool.exe" on Windows, "esptool" elsewhere.
QString esptool_file_name();
// What the Coinbox page says when the flashing tool cannot be downloaded: the two ways to
// supply it without the internet, with `esptool_dir` in full, and the button that looks again.
QString esptool_offline_advice(const QString& esptool_dir);

// What the flash operation was asked to do, read from the page before the task starts.
struct FlashRequest {
    QString port;
    QString baud;
    QString mode;
    QString freq;
    bool erase_all = true;
    QString file;
};

QStringList detect_args(const QString& port);
QStringList info_args(const QString& port, const QString& baud);
QStringList flash_args(const FlashRequest& r);
QStringList erase_args(const QString& port, const QString& baud);
QStringList reset_args(const QString& port, const QString& baud);

// The values the page's boxes stand for.
// "COM7 - USB-SERIAL CH340" -> "COM7", "/dev/ttyUSB0 — CP2102 USB to UART" -> "/dev/ttyUSB0";
// empty text -> absent.
std::optional<QString> port_from_text(const QString& text);
// "460800 (Default)" -> "460800".
QString baud_from_text(const QString& text);
// "QIO" -> "qio".
QString flash_mode_from_text(const QString& text);
