/*
 * Turns the activity log into plain text and writes it to disk. log_file_text sets a header of
 * values the caller has gathered above the entries, log_phone_line words the header's phone line,
 * and write_text_atomically stores a text. Nothing is kept between calls: results follow from the
 * arguments, and only the folder check and the write touch the disk.
 */
#include "app/log_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSaveFile>
#include <QStringList>

namespace {
QString or_unknown(const QString& s)
{
    return s.isEmpty() ? QStringLiteral("unknown") : s;
}
QString tool_line(const char* name, const QString& path, const QString& version)
{
    // The path alone decides: without one, a version passed in is not printed.
    if (path.isEmpty())
        return QStringLiteral("%1: not found").arg(QLatin1String(name));
    return QStringLiteral("%1: %2 (version %3)").arg(QLatin1String(name), QDir::toNativeSeparators(path), or_unknown(version));
}
} // namespace

QString default_log_file_name(const QDateTime& now)
{
    return QStringLiteral("brenvo-log-%1.txt").arg(now.toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
}

QString log_level_name(LogLevel level)
{
    switch (level) {
    case LogLevel::Success: return QStringLiteral("success");
    case LogLevel::Warning: return QStringLiteral("warning");
    case LogLevel::Error: return QStringLiteral("error");
    case LogLevel::Command: return QStringLiteral("command");
    case LogLevel::Info: break;
    }
    return QStringLiteral("info");
}

QString log_file_text(const LogHeader& header, const std::vector<LogEntry>& entries)
{
    QStringList out;
    out << header.program;
    out << QStringLiteral("Operating system: %1").arg(or_unknown(header.system));
    out << tool_line("adb", header.adb_path, header.adb_version);
    out << tool_line("esptool", header.esptool_path, header.esptool_version);
    out << QStringLiteral("Phone: %1").arg(header.phone.isEmpty() ? QStringLiteral("none") : header.phone);
    out << QStringLiteral("Coin box port: %1").arg(header.coinbox_port.isEmpty() ? QStringLiteral("none") : header.coinbox_port);
    out << QString();
    for (const LogEntry& e : entries) {
        // Seven is the length of the longest level names, such as "warning", so all messages start
        // in the same column.
        const QString lead = QStringLiteral("%1  %2  ").arg(e.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                                                           log_level_name(e.level).leftJustified(7));
        // Splitting an empty message still gives one empty string, so first() is valid.
        const QStringList lines = e.message.split(QLatin1Char('\n'));
        out << lead + lines.first();
        // The lead is 23 characters of time, 2 spaces, 7 of level and 2 spaces, so further lines
        // are indented by 34.
        for (qsizetype i = 1; i < lines.size(); ++i)
            out << QString(lead.size(), QLatin1Char(' ')) + lines[i];
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString phone_model_name(const QMap<QString, QString>& device_info)
{
    const QString brand = device_info.value(QStringLiteral("ro.product.brand"));
    const QString model = device_info.value(QStringLiteral("ro.product.model"));
    // Trimming drops the joining space when brand or model is missing; with both missing nothing
    // remains and the result is "unknown".
    return or_unknown((brand + QLatin1Char(' ') + model).trimmed());
}

QString log_phone_line(bool connected, const QMap<QString, QString>& device_info, const QString& serial,
                       const LastPhone& last)
{
    if (!connected) {
        if (last.serial.isEmpty())
            return {};
        // One arg() call with all three strings fills the markers in a single pass, so a "%2"
        // inside a model name stays as it is.
        return QStringLiteral("none (last: %1 (%2), left at %3)")
            .arg(or_unknown(last.model), last.serial, last.left_at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    return QStringLiteral("%1 (Android %2), serial %3")
        .arg(phone_model_name(device_info), or_unknown(device_info.value(QStringLiteral("ro.build.version.release"))),
             serial);
}

QString log_save_folder(const QString& documents, const QString& home)
{
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : home;
}

QString write_text_atomically(const QString& path, const QString& text)
{
    // QSaveFile writes beside the target and renames over it only once everything was written.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return f.errorString();
    const QByteArray bytes = text.toUtf8();
    // Compared with the UTF-8 byte count, which exceeds text.size() once the text has non-ASCII
    // characters.
    if (f.write(bytes) != bytes.size()) {
        const QString why = f.errorString();
        f.cancelWriting();
        return why;
    }
    // Buffered data may reach the disk only here, so a full disk can still show up after a write
    // that seemed complete.
    if (!f.commit())
        return f.errorString();
    return {};
}
