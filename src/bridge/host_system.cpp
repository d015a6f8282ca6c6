/*
 * Chooses the advice for getting adb offline from the kind of computer. On Linux the text of the
 * os-release file is searched for the ID and ID_LIKE values, and a match on either makes the host
 * Debian-like. The resulting HostKind then decides between a package command and unpacking into
 * the data folder.
 */
#include "bridge/host_system.h"
#include "app/settings.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace {
QString os_release_value(const QString& os_release, QLatin1String key)
{
    for (const QString& raw : os_release.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // The character after the key must be "=", otherwise a search for "ID" would also stop at
        // a line such as ID_LIKE=debian.
        if (!line.startsWith(key) || line.mid(key.size(), 1) != QLatin1String("="))
            continue;
        QString value = line.mid(key.size() + 1).trimmed();
        // The size check keeps a lone quote character from counting as both ends of a pair.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}
} // namespace

bool os_release_is_debian_like(const QString& os_release)
{
    // Whole names are compared: ID_LIKE="ubuntu debian" with ID=linuxmint gives ubuntu, debian,
    // linuxmint, and the first one matches. An absent key adds no match.
    QStringList names = os_release_value(os_release, QLatin1String("ID_LIKE")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    names << os_release_value(os_release, QLatin1String("ID"));
    for (const QString& name : names)
        if (name == QLatin1String("debian") || name == QLatin1String("ubuntu"))
            return true;
    return false;
}

HostKind host_kind(const Settings& settings)
{
    if (platform_system(settings) != QLatin1String("Linux"))
        return HostKind::Other;
    QFile f(settings.os_release_path.isEmpty() ? QStringLiteral("/etc/os-release") : settings.os_release_path);
    if (!f.open(QIODevice::ReadOnly))
        return HostKind::Linux;
    return os_release_is_debian_like(QString::fromUtf8(f.readAll())) ? HostKind::DebianLinux : HostKind::Linux;
}

QString adb_offline_advice(HostKind host, const QString& data_dir)
{
    const QString way = host == HostKind::DebianLinux
                            ? QStringLiteral("Install it with: sudo apt install adb android-sdk-platform-tools-common")
                            : QStringLiteral("Unpack the platform tools into %1").arg(QDir::toNativeSeparators(data_dir));
    return way + QStringLiteral("\nThe program picks it up by itself, without a restart.");
}
