/*
 * Turns values into the bytes that go over an adb connection and takes such bytes apart again,
 * with no state kept between calls. okay_with and fail get their length field from hex4,
 * shell_packet and sync_word theirs from put_u32. take_request is the one function that consumes
 * its input: a reader calls it on a growing buffer until a request is whole.
 */
#include "wire.h"

#include <cstring>

namespace wire {

QByteArray hex4(qsizetype n)
{
    // Only the low 16 bits are kept, so a payload must stay within 65535 bytes: 65536 would be
    // written as 0000.
    return QByteArray::number(qint64(n) & 0xffff, 16).rightJustified(4, '0');
}

QByteArray okay()
{
    return QByteArrayLiteral("OKAY");
}

QByteArray okay_with(const QByteArray& payload)
{
    return okay() + hex4(payload.size()) + payload;
}

QByteArray fail(const QByteArray& message)
{
    return QByteArrayLiteral("FAIL") + hex4(message.size()) + message;
}

Take take_request(QByteArray& buf, QByteArray& request)
{
    if (buf.size() < 4)
        return Take::Incomplete;
    bool ok = false;
    const int len = buf.left(4).toInt(&ok, 16);
    // "-001" parses as -1, hence the sign test besides `ok`.
    if (!ok || len < 0)
        return Take::Malformed;
    // Nothing has been removed yet, so the caller can append more bytes and try again.
    if (buf.size() < 4 + len)
        return Take::Incomplete;
    request = buf.mid(4, len);
    buf.remove(0, 4 + len);
    return Take::Done;
}

void put_u32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

void put_u64(QByteArray& out, quint64 v)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xff));
}

quint32 get_u32(const char* p)
{
    // Plain char may be signed, and a byte such as 0x80 would then set the higher bytes too.
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

QByteArray shell_packet(ShellId id, const QByteArray& data)
{
    QByteArray out;
    out.reserve(5 + data.size());
    out.append(char(id));
    put_u32(out, quint32(data.size()));
    out.append(data);
    return out;
}

QByteArray sync_word(const char id[4], quint32 value)
{
    QByteArray out(id, 4);
    put_u32(out, value);
    return out;
}

QStringList split_shell_words(const QString& line)
{
    QStringList words;
    QString word;
    bool in_word = false;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('\''))
                quoted = false;
            else
                word += c;
        } else if (c == QLatin1Char('\'')) {
            quoted = true;
            // Set at the quote itself, so '' yields an empty word.
            in_word = true;
        } else if (c == QLatin1Char('\\') && i + 1 < line.size()) {
            word += line.at(++i);
            in_word = true;
        } else if (c == QLatin1Char(' ')) {
            if (in_word)
                words << word;
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words << word;
    return words;
}

} // namespace wire
