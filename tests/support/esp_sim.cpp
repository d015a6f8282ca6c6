/*
 * Drives a simulated flashing tool through plain files in one state folder: the setters write
 * small text files and the getters read back what was recorded there. The constructor makes the
 * folders and the port file. activate() has to run before the tool is started, since a child
 * process takes its environment at its start.
 */
#include "support/esp_sim.h"
#include "support/phone_sim.h"

#include <QDir>
#include <QFile>

EspSim::EspSim(const QString &stateDir) : m_dir(stateDir)
{
    QDir().mkpath(devDir());
    QDir().mkpath(path(QStringLiteral("board")));
    QFile port(this->port());
    // Opening for writing is enough to create the empty file that stands for the port; a new
    // object on the same folder brings back an unplugged one.
    port.open(QIODevice::WriteOnly);
}

QString EspSim::simulatorDir()
{
    return QStringLiteral(BRENVO_SIM_DIR) + QStringLiteral("/esptool");
}

void EspSim::activate() const
{
    qputenv("BRENVO_ESP_STATE", QFile::encodeName(m_dir));
    PhoneSim::prependToPath(simulatorDir());
}

QString EspSim::devDir() const { return path(QStringLiteral("dev")); }
QString EspSim::port() const { return devDir() + QStringLiteral("/ttyUSB0"); }
void EspSim::unplugPort() const { QFile::remove(port()); }

void EspSim::setVersion(const QString &version) const { writeText(QStringLiteral("version"), version); }
void EspSim::setBlockDelay(double seconds) const
{
    writeText(QStringLiteral("block_delay"), QString::number(seconds));
}

void EspSim::setFault(const QString &fault) const
{
    if (fault.isEmpty())
        QFile::remove(path(QStringLiteral("fault")));
    else
        writeText(QStringLiteral("fault"), fault);
}

QStringList EspSim::calls() const
{
    // A missing log reads as empty text and so gives an empty list.
    return readText(QStringLiteral("calls.log")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void EspSim::clearCalls() const { QFile::remove(path(QStringLiteral("calls.log"))); }

QByteArray EspSim::flashed() const
{
    QFile f(path(QStringLiteral("board/flash.bin")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString EspSim::flashedHash() const { return readText(QStringLiteral("board/flash.sha256")).trimmed(); }
bool EspSim::erased() const { return QFile::exists(path(QStringLiteral("board/erased"))); }
int EspSim::resets() const
{
    // Each non-empty line counts as one reset, so "x\nx\n" gives 2.
    return readText(QStringLiteral("board/resets")).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
}

QList<qint64> EspSim::hangPids() const
{
    QList<qint64> pids;
    // "120 121\n" gives 120 and 121; trimming takes the newline off the last word.
    for (const QString& word : readText(QStringLiteral("hang.pids")).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        pids << word.trimmed().toLongLong();
    return pids;
}

QString EspSim::path(const QString &relative) const { return m_dir + QLatin1Char('/') + relative; }

void EspSim::writeText(const QString &relative, const QString &text) const
{
    QFile f(path(relative));
    // The newline is added to every text, which is why a reader such as flashedHash() trims.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8() + '\n');
}

QString EspSim::readText(const QString &relative) const
{
    QFile f(path(relative));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
