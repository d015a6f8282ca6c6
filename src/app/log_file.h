#pragma once
#include "app/log_level.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <vector>

// One line of the activity log, with the moment it was made.
struct LogEntry {
    QString message;
    LogLevel level = LogLevel::Info;
    QDateTime time;
};

// What the saved log says about this computer and this run before its lines. Every value was
// known already when the log was saved (no tool is run to find one); empty ones print as
// "unknown" or "none".
struct LogHeader {
    QString program;     // "Brenvo Device Manager 3.0.0"
    QString system;      // "Linux (Ubuntu 24.04 LTS, x86_64)"
    QString adb_path;    // empty: not found
    QString adb_version;
    QString esptool_path;
    QString esptool_version;
    QString phone;       // "Google Pixel 7 (Android 14), serial 28141FDH2000AB"; empty: none connected
    QString coinbox_port;
};

// The name offered when saving: "brenvo-log-2026-03-01-142530.txt".
QString default_log_file_name(const QDateTime& now);

// The level's name in the saved file ("info", "success", "warning", "error", "command").
QString log_level_name(LogLevel level);

// The saved file: the header, an empty line, then every entry as "{date time}  {level}  {message}";
// the further lines of a message with several lines are indented under its first.
QString log_file_text(const LogHeader& header, const std::vector<LogEntry>& entries);

// The phone worked with last, kept when it leaves (disconnected, or another one chosen).
struct LastPhone {
    QString model;   // "Google Pixel 7"; empty when it was never read
    QString serial;  // empty: no phone was worked with in this run
    QDateTime left_at;
};

// The phone line of the header from the device facts. Without a phone connected: empty when
// none was worked with in this run, else "none (last: {model} ({serial}), left at {time})".
QString log_phone_line(bool connected, const QMap<QString, QString>& device_info, const QString& serial,
                       const LastPhone& last = {});

// The model the header and LastPhone name: brand and model from the device facts.
QString phone_model_name(const QMap<QString, QString>& device_info);

// The folder "Save Log..." starts in: `documents` when that folder exists, else `home`. Never
// the program's working folder, which for an installed program is wherever it was started.
QString log_save_folder(const QString& documents, const QString& home);

// Writes `text` as UTF-8 to `path` whole or not at all: a failed write leaves no partial file and
// any file already at `path` as it was. Empty on success, else the reason.
QString write_text_atomically(const QString& path, const QString& text);
