#include "operations/esptool_commands.h"
#include "bridge/release_names.h"

#include <QDir>

#include <QRegularExpression>

QString esptool_archive_key(const QString& system, const QString& machine)
{
    if (system == QLatin1String("Windows"))
        return QStringLiteral("Windows");
    if (system == QLatin1String("Darwin")) {
        const QString arch = machine.toLower();
        const bool arm = arch == QLatin1String("arm64") || arch == QLatin1String("aarch64");
        return arm ? QStringLiteral("Darwin_arm64") : QStringLiteral("Darwin_x86_64");
    }
    // Since 4.9 the release has aarch64 and armv7 Linux archives beside the amd64 one; an amd64
    // binary does not run on a Raspberry Pi.
    const QString arch = machine.toLower();
    if (arch == QLatin1String("aarch64") || arch == QLatin1String("arm64"))
        return QStringLiteral("Linux_aarch64");
    if (arch.startsWith(QLatin1String("armv7")) || arch == QLatin1String("armv8l") || arch == QLatin1String("armhf"))
        return QStringLiteral("Linux_armv7");
    return QStringLiteral("Linux");
}

QString esptool_archive_name(const QString& key)
{
    return key == QLatin1String("Windows") ? QStringLiteral("esptool.zip") : QStringLiteral("esptool.tar.gz");
}

QString esptool_file_name()
{
#ifdef Q_OS_WIN
    return QStringLiteral("esptool.exe");
#else
    return QStringLiteral("esptool");
#endif
}

QString esptool_offline_advice(const QString& esptool_dir)
{
    return QStringLiteral("Without the internet: put an %1 program on PATH, or place the files of the esptool "
                          "v%2 release in %3 (with %1 directly inside it).\nThen press \"Look again\".")
        .arg(esptool_file_name(), QString::fromLatin1(ESPTOOL_VERSION), QDir::toNativeSeparators(esptool_dir));
}

QStringList detect_args(const QString& port)
{
    // Always the safe speed: a board that cannot keep up with the chosen rate is still found.
    return {QStringLiteral("--port"), port, QStringLiteral("--baud"), QStringLiteral("115200"), QStringLiteral("flash_id")};
}

QStringList info_args(const QString& port, const QString& baud)
{
    return {QStringLiteral("--port"), port, QStringLiteral("--baud"), baud, QStringLiteral("flash_id")};
}

QStringList flash_args(const FlashRequest& r)
{
    // The underscore option names are the ones every 4.x release knows; 5.x still takes them.
    QStringList args{QStringLiteral("--port"), r.port, QStringLiteral("--baud"), r.baud,
                     QStringLiteral("--chip"), QStringLiteral("auto"), QStringLiteral("write_flash"),
                     QStringLiteral("--flash_mode"), r.mode, QStringLiteral("--flash_freq"), r.freq};
    if (r.erase_all)
        args << QStringLiteral("--erase-all");
    args << QStringLiteral("0x0") << r.file;
    return args;
}

QStringList erase_args(const QString& port, const QString& baud)
{
    return {QStringLiteral("--port"), port, QStringLiteral("--baud"), baud, QStringLiteral("erase_flash")};
}

QStringList reset_args(const QString& port, const QString& baud)
{
    return {QStringLiteral("--port"), port, QStringLiteral("--baud"), baud,
            QStringLiteral("--after"), QStringLiteral("hard_reset"), QStringLiteral("chip_id")};
}

std::optional<QString> port_from_text(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // " - " is how a port is typed with its description; " \u2014 " is how the port box lists
    // a known USB-serial bridge with its own.
    const QString port = text.section(QStringLiteral(" - "), 0, 0).section(QStringLiteral(" \u2014 "), 0, 0).trimmed();
    if (port.isEmpty())
        return std::nullopt; // only blanks typed: no port either
    return port;
}

QString baud_from_text(const QString& text)
{
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts).value(0);
}

QString flash_mode_from_text(const QString& text)
{
    return text.toLower();
}
