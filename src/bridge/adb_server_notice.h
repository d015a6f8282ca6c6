#pragma once
#include <QString>
#include <optional>

// What adb prints when the server on its port is of another version than the client, before
// it kills that server and starts its own (tests/fixtures/android/adb-server-version-mismatch.
// stderr.txt): "adb server version (40) doesn't match this client (41); killing...". Another
// program's adb then does the same in turn, and the two keep restarting each other.
struct ServerMismatch {
    QString server_version;
    QString client_version;
};
std::optional<ServerMismatch> find_server_mismatch(const QString& output);

// The warning line for it, naming the adb this program runs.
QString server_mismatch_warning(const ServerMismatch& mismatch, const QString& adb_path);
