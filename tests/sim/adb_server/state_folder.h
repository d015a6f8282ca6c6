// What the server reads from the simulated phone's state folder (tests/sim/phone/README.md):
// the device list, which phone a serial reaches, the phone's files, and the fault rules that
// only a server can act out. Everything else the phone does is left to the script stand-in.
#pragma once

#include <QList>
#include <QString>

#include <optional>

struct DeviceEntry
{
    QString serial;
    QString state;   // as `adb devices` prints it
    QString usbPath; // "1-{transport id}" for a USB entry listed without one; empty for network ones
    bool network = false;
    qint64 transportId = 0; // kept while listed, never given twice (the script's `transports`)
};

// How a request chose its device: the client's -s, -t, -d, -e or nothing.
struct Selector
{
    enum Kind { Any, Serial, TransportId, Usb, Local };
    Kind kind = Any;
    QString serial;
    qint64 id = 0;
    // The same choice as arguments of the script stand-in, so calls.log reads as it would
    // through the script.
    QStringList scriptArgs() const;
};

// The one device a request reaches, or the server's refusal text.
struct Pick
{
    std::optional<DeviceEntry> device;
    QString error;
};

// A rule of the fault file that a script cannot act out: "cut" ends a stream before its exit
// status (after the rule's texts), "drop" closes the transport in the middle of a transfer.
struct ServerFault
{
    enum Kind { Cut, Drop };
    Kind kind = Cut;
    QByteArray stdoutText;
    QByteArray stderrText;
    double delaySeconds = 0;
};

class StateFolder
{
public:
    explicit StateFolder(const QString& dir) : m_dir(dir) {}

    QString dir() const { return m_dir; }
    bool usable() const;

    QList<DeviceEntry> devices() const;
    // `anyState`: get-state answers for every entry; services need a usable phone.
    Pick pick(const Selector& sel, bool anyState = false) const;

    // phones/SERIAL@USBPATH or phones/SERIAL when it exists, else the top folder.
    QString phoneDir(const DeviceEntry& device) const;
    QString hostPath(const DeviceEntry& device, const QString& phonePath) const;
    // Private folders the shell user may not read (the script's pull refuses them too).
    static bool readDenied(const QString& phonePath);

    void markServerRunning() const;
    void logCall(const QString& line) const;
    // The first fault rule that matches `args` (or `args` without its "-s SERIAL "), when it
    // is a server-only kind; it is counted down as the script counts its own rules.
    std::optional<ServerFault> takeServerFault(const QString& args) const;

private:
    QString m_dir;
};

QString unauthorizedText();
