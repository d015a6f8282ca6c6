// Byte-level pieces of the adb server's smart-socket protocol: request framing, the
// OKAY/FAIL answers, shell protocol v2 packets and the little-endian words of sync.
#pragma once

#include <QByteArray>
#include <QStringList>

namespace wire {

// "000c" for 12: the four lower-case hex digits that precede every request and FAIL text.
QByteArray hex4(qsizetype n);

QByteArray okay();
QByteArray okay_with(const QByteArray& payload); // OKAY + hex length + payload
QByteArray fail(const QByteArray& message);      // FAIL + hex length + message

enum class Take { Incomplete, Done, Malformed };
// Takes one request (hex length + text) off the front of `buf`.
Take take_request(QByteArray& buf, QByteArray& request);

void put_u32(QByteArray& out, quint32 v);
void put_u64(QByteArray& out, quint64 v);
quint32 get_u32(const char* p);

// Shell protocol v2: one id byte, a little-endian length, the data.
enum ShellId : char { Stdin = 0, Stdout = 1, Stderr = 2, Exit = 3, CloseStdin = 4, WindowSize = 5 };
QByteArray shell_packet(ShellId id, const QByteArray& data);

// Sync protocol: an id and a little-endian word (a length, a mode or a time).
QByteArray sync_word(const char id[4], quint32 value);

// The words of a command line the client quoted for the phone's shell: 'a b' is one word,
// '\'' an escaped quote, bare words split at spaces.
QStringList split_shell_words(const QString& line);

} // namespace wire
