/*
 * Recognises adb's notice that its server and client differ in version, and words a warning from
 * the two numbers. An output without the whole sentence gives no mismatch.
 */
#include "bridge/adb_server_notice.h"

#include <QRegularExpression>

std::optional<ServerMismatch> find_server_mismatch(const QString& output)
{
    static const QRegularExpression re(
        QStringLiteral("adb server version \\((\\d+)\\) doesn't match this client \\((\\d+)\\); killing"));
    const QRegularExpressionMatch match = re.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return ServerMismatch{match.captured(1), match.captured(2)};
}

QString server_mismatch_warning(const ServerMismatch& mismatch, const QString& adb_path)
{
    // The three texts are filled in by one arg() call, so a "%1" inside the path is not taken for
    // a placeholder.
    return QStringLiteral("Another adb of a different version is running on this computer (server version %1, this "
                          "program's adb %2): the two will keep restarting each other. Close the other program that "
                          "uses adb. This program uses %3")
        .arg(mismatch.server_version, mismatch.client_version, adb_path);
}
