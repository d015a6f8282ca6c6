// EspSim: drives the simulated flashing tool (tests/sim/esptool) from C++ tests.
//
// The simulator is a shell script named `esptool` that answers like esptool 4.x or 5.x with
// one ESP32 board behind a port. The port is a file in the state folder's "dev" folder, so
// the page's port scan finds it when the application's serial_dev_dir points there:
//
//     QTemporaryDir dir;
//     EspSim board(dir.path());
//     board.setVersion("5.1.0");
//     board.activate();                   // BRENVO_ESP_STATE + simulator first on PATH
//     ... settings.serial_dev_dir = board.devDir(); press "Detect" ...
//     QCOMPARE(board.calls().last(), "--port " + board.port() + " --baud 115200 flash_id");
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class EspSim
{
public:
    // Creates the state folder with a board on the port devDir()/ttyUSB0.
    explicit EspSim(const QString &stateDir);

    static QString simulatorDir();
    void activate() const;

    QString stateDir() const { return m_dir; }
    QString devDir() const;                 // folder holding the simulated ports
    QString port() const;                   // devDir() + "/ttyUSB0"
    void unplugPort() const;                // removes the port file

    void setVersion(const QString &version) const;    // "4.11.0", "5.1.0", "5.3.1"
    void setBlockDelay(double seconds) const;
    // One of the README's faults ("port-busy", "stop-at 40", "hang", ...); empty clears.
    void setFault(const QString &fault) const;

    QStringList calls() const;
    void clearCalls() const;
    QByteArray flashed() const;             // the last file written to the board
    QString flashedHash() const;            // its SHA-256 as the board recorded it
    bool erased() const;
    int resets() const;
    // The two processes of a `hang` run (the waiting one, the working one); empty before it began.
    QList<qint64> hangPids() const;

private:
    QString path(const QString &relative) const;
    void writeText(const QString &relative, const QString &text) const;
    QString readText(const QString &relative) const;

    QString m_dir;
};
