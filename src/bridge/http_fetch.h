#pragma once
// Blocking HTTP(S) GETs for worker threads (and for start-up, before the event loop runs).
// Each call builds its own network manager and event loop in the calling thread, so it works
// on any thread, with or without a running Qt event loop, and keeps no state between calls.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

struct HttpOptions {
    QByteArray user_agent;
    // No byte for this long (connecting included): the request fails. 0 = no limit.
    int idle_timeout_ms = 0;
    // The whole request must end within this long. 0 = no limit.
    int total_timeout_ms = 0;
    // PEM files trusted in addition to the system's certificate authorities.
    QStringList extra_ca_files;
    int max_redirects = 30;
    // Ask the server for the raw bytes (no transfer compression), so the body's length can be
    // checked against "content-length".
    bool identity_encoding = false;
};

// Receives each block of the body as it arrives; returns false (with a reason) to stop.
using HttpBlockSink = std::function<bool(const char* data, qint64 size, QString* error)>;
// Bytes received so far and the announced total ("content-length"; 0 when not announced).
using HttpProgress = std::function<void(qint64 received, qint64 total)>;

struct HttpOutcome {
    bool ok = false;
    QString error;      // why it failed; empty on success
    int status = 0;     // final HTTP status, 0 when none arrived
    qint64 received = 0;
    qint64 total = 0;   // announced length, 0 when not announced
};

// Streams the body of `url` into `sink` in blocks of at most `block_size` bytes. Succeeds only
// on a 2xx answer whose body arrived whole (as long as announced, when announced). Redirects
// are followed, certificates and host names verified.
HttpOutcome http_stream(const QString& url, const HttpOptions& options, const HttpBlockSink& sink,
                        const HttpProgress& progress = {}, qint64 block_size = 65536);

// Fetches the whole body into memory; fails when it is larger than `max_bytes`.
HttpOutcome http_get(const QString& url, const HttpOptions& options, QByteArray* body,
                     qint64 max_bytes = 16 * 1024 * 1024);

// Saves the body of `url` as `dest_path`. The bytes go to a temporary file beside it, which
// replaces `dest_path` only once the whole body arrived. On failure the temporary file is
// removed and whatever was at `dest_path` stays as it was: a technician whose re-download of
// the firmware fails keeps the firmware that worked. The temporary file is opened before
// anything is sent, so an unwritable folder fails without network traffic. `progress` gets the
// percentage (0..100), once per block, and only when the server announced the length.
HttpOutcome http_download(const QString& url, const QString& dest_path, const HttpOptions& options,
                          const std::function<void(double percent)>& progress = {});
