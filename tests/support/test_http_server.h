#pragma once
// A small HTTP/HTTPS server for tests. It runs on a thread of its own, so a test may block
// its own thread in a download while the server answers. Every connection gets one answer
// and is then closed.
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

class QObject;
class QThread;
class TestHttpServerCore;

class TestHttpServer {
public:
    enum class Scheme { Http, Https };

    struct Reply {
        int status = 200;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // false: no "Content-Length"; the end of the body is the end of the connection.
        bool send_length = true;
        // Announce this many bytes instead of the body's size (more = a body cut short).
        qint64 announced_length = -1;
        // Read the request and never answer (the connection stays open until the server stops).
        bool stall = false;
        // Wait this long before answering.
        int delay_ms = 0;
        // Send the body in pieces of this size with `piece_delay_ms` between them (0 = at once).
        int piece_size = 0;
        int piece_delay_ms = 0;
        // Hold the answer until this many requests (this one included) have reached the server.
        int after_requests = 0;
    };

    struct Request {
        QByteArray method;
        QByteArray path;
        QByteArray query; // the text after "?", empty when none
        QMap<QByteArray, QByteArray> headers; // names in lower case
    };

    // Https: a fresh self-signed certificate for 127.0.0.1 (made with `openssl`), trusted by
    // no one unless a test hands ca_file() to the client.
    explicit TestHttpServer(Scheme scheme = Scheme::Http);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    // Whether it listens (and, for HTTPS, whether the certificate could be made).
    bool ok() const { return port_ != 0; }
    QString error() const { return error_; }
    quint16 port() const { return port_; }
    // "http://127.0.0.1:{port}" or "https://127.0.0.1:{port}".
    QString base_url() const;
    // The certificate (PEM) that the HTTPS server presents.
    QString ca_file() const;

    // Answers for a path (the query is ignored). Unknown paths get a 404.
    void set(const QByteArray& path, const Reply& reply);
    void set_file(const QByteArray& path, const QByteArray& body, bool send_length = true);
    void set_redirect(const QByteArray& path, const QByteArray& location, int status = 302);
    void set_status(const QByteArray& path, int status);
    void set_stall(const QByteArray& path);

    int hits(const QByteArray& path) const;
    // Requests for `path` with exactly this query. Routes may be set for "path?query" too.
    int hits_with_query(const QByteArray& path, const QByteArray& query) const;
    QList<Request> requests() const;

    // An address where nothing listens: requests to it fail at once.
    static QString closed_port_url();

    // Used by the server thread.
    Reply reply_for(const Request& request);

private:
    bool make_certificate();

    Scheme scheme_;
    QTemporaryDir cert_dir_;
    QString error_;
    quint16 port_ = 0;
    QThread* thread_ = nullptr;
    QObject* anchor_ = nullptr; // lives in the server thread
    TestHttpServerCore* core_ = nullptr;
    mutable std::mutex mutex_;
    QMap<QByteArray, Reply> routes_;
    QList<Request> requests_;
};
