/*
 * Names the system and CPU: a non-empty override in Settings wins, otherwise the build target
 * fixes the system and Qt reports the CPU.
 */
#include "app/settings.h"
#include <QSysInfo>

QString platform_system(const Settings& s)
{
    if (!s.system_name.isEmpty())
        return s.system_name;
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("Darwin");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    QString k = QSysInfo::kernelType();
    // Qt gives the kernel name in lower case, so "freebsd" becomes "Freebsd"; an empty name has no
    // k[0].
    if (!k.isEmpty())
        k[0] = k[0].toUpper();
    return k;
#endif
}

QString platform_machine(const Settings& s)
{
    if (!s.machine.isEmpty())
        return s.machine;
    const QString arch = QSysInfo::currentCpuArchitecture();
    if (arch == QLatin1String("x86_64"))
        return QStringLiteral("x86_64");
    if (arch == QLatin1String("arm64"))
        return QStringLiteral("arm64");
    return arch;
}
