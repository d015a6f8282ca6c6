/*
 * Lists serial port names for one operating system per call and keeps nothing between calls.
 * scan_serial_ports picks the branch from the system name and passes in the real probes: the
 * registry and CreateFileW on Windows, access() for the ttyS ports elsewhere. The per-system
 * functions get their folder or probe as a parameter, so they also run against a prepared folder
 * or a substitute callback.
 */
#include "coinbox/serial_ports.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {
// The entries of `dir` matching `pattern`, in the order the folder listing yields them.
QStringList glob(const QString& dir, const QString& pattern)
{
    QStringList paths;
    const QDir d(dir);
    // QDir::System is needed because QDir leaves out device nodes on Unix without it.
    const auto entries = d.entryList({pattern}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : entries)
        paths << d.filePath(name);
    return paths;
}

bool may_read_and_write(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    // Checks permission without opening the device, so a port another program holds still passes.
    return ::access(QFile::encodeName(path).constData(), R_OK | W_OK) == 0;
#endif
}

#ifdef Q_OS_WIN
std::optional<QStringList> registry_ports()
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::nullopt;
    QStringList ports;
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        // RegEnumValueW overwrites both lengths with what it found, so they are set again on each
        // turn. This one counts characters, data_len counts bytes.
        DWORD name_len = 256;
        wchar_t data[256];
        DWORD data_len = sizeof data;
        DWORD type = 0;
        if (RegEnumValueW(key, i, name, &name_len, nullptr, &type, reinterpret_cast<BYTE*>(data), &data_len) != ERROR_SUCCESS)
            break;
        // The stored text usually carries its terminating null: "COM5" arrives as 10 bytes, which
        // makes 5 characters, and removing the null leaves 4.
        ports << QString::fromWCharArray(data, static_cast<int>(data_len / sizeof(wchar_t))).remove(QChar(0));
    }
    RegCloseKey(key);
    return ports;
}

bool com_port_opens(const QString& name)
{
    // The device prefix is required for COM10 and above; plain names only work up to COM9.
    const QString device = QStringLiteral("\\\\.\\") + name;
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(device.utf16()), GENERIC_READ | GENERIC_WRITE, 0,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}
#endif
} // namespace

QStringList mac_serial_ports(const QString& dev_dir)
{
    QStringList ports;
    for (const char* pattern : {"tty.usbserial*", "tty.usbmodem*", "tty.wchusbserial*", "cu.usbserial*",
                                "cu.usbmodem*", "cu.wchusbserial*", "tty.SLAB*", "cu.SLAB*"}) {
        for (const QString& path : glob(dev_dir, QString::fromLatin1(pattern))) {
            // Whole paths are compared, so the tty and cu names of one adapter both stay listed.
            if (!ports.contains(path))
                ports << path;
        }
    }
    return ports;
}

QStringList linux_serial_ports(const QString& dev_dir, const std::function<bool(const QString&)>& usable)
{
    // These two groups skip `usable`, so a port this user may not open still appears.
    QStringList ports = glob(dev_dir, QStringLiteral("ttyUSB*")) + glob(dev_dir, QStringLiteral("ttyACM*"));
    // Most machines have many ttyS entries that are not wired to anything; only the ones the
    // user may open are worth offering.
    for (const QString& path : glob(dev_dir, QStringLiteral("ttyS*"))) {
        if (usable(path))
            ports << path;
    }
    return ports;
}

QStringList windows_serial_ports(const std::optional<QStringList>& registry,
                                 const std::function<bool(const QString&)>& opens)
{
    // An empty registry list is a full answer too; only an absent one leads to probing.
    if (registry)
        return *registry;
    QStringList ports;
    for (int n = 1; n <= 19; ++n) {
        const QString name = QStringLiteral("COM%1").arg(n);
        if (opens(name))
            ports << name;
    }
    return ports;
}

QStringList scan_serial_ports(const QString& system, const QString& dev_dir)
{
    if (system == QLatin1String("Windows")) {
#ifdef Q_OS_WIN
        return windows_serial_ports(registry_ports(), com_port_opens);
#else
        throw std::runtime_error("Windows serial ports can only be listed on Windows");
#endif
    }
    // A missing folder would otherwise look like a computer without ports, since its listing is
    // just empty.
    if (!QFileInfo(dev_dir).isDir())
        throw std::runtime_error(QStringLiteral("No device folder %1").arg(dev_dir).toStdString());
    if (system == QLatin1String("Darwin"))
        return mac_serial_ports(dev_dir);
    return linux_serial_ports(dev_dir, may_read_and_write);
}
