/*
 * Serves prepared replies over HTTP or HTTPS on the loopback address. The core object accepts
 * connections in a thread of its own, gathers bytes until a request head is complete, asks
 * reply_for() which reply applies, and sends it at once, after a delay or when enough requests
 * have come in. Tests set routes and read the request list from their own thread, so one mutex
 * guards both. Port and error text are settled before the constructor returns and are read without
 * the lock.
 */
#include "support/test_http_server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QMetaObject>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

namespace {
// Codes not listed get a filler phrase, so a test can use any number. set_status() also builds its
// body from this text.
QByteArray reason_phrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// "GET /a?x=1 HTTP/1.1" gives method "GET", path "/a" and query "x=1". value() returns an empty
// array for a missing part, so a malformed first line is harmless here.
TestHttpServer::Request parse_request(const QByteArray& head)
{
    TestHttpServer::Request req;
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.path = first.value(1);
    const qsizetype q = req.path.indexOf('?');
    if (q >= 0) {
        req.query = req.path.mid(q + 1);
        req.path.truncate(q);
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            req.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    return req;
}

void send_reply(QTcpSocket* s, const TestHttpServer::Reply& r)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reason_phrase(r.status) + "\r\n";
    for (const auto& [name, value] : r.headers)
        head += name + ": " + value + "\r\n";
    // Only a negative announced_length means the real size; 0 is announced as 0.
    if (r.send_length)
        head += "Content-Length: " + QByteArray::number(r.announced_length >= 0 ? r.announced_length : r.body.size()) + "\r\n";
    // HTTP/1.1 connections stay open by default, so the client has to be told that this one ends.
    head += "Connection: close\r\n\r\n";
    s->write(head);
    if (r.piece_size <= 0 || r.body.isEmpty()) {
        s->write(r.body);
        // Closes only after the pending bytes are written, so the body is not cut off.
        s->disconnectFromHost();
        return;
    }
    // A child of the socket: when the client hangs up, the timer goes with it and the sending
    // ends.
    auto* timer = new QTimer(s);
    // The position has to survive from tick to tick. A body of 10 bytes in pieces of 4 goes out as
    // 4, 4 and 2; the offset is then 12, which ends the sending.
    auto offset = std::make_shared<qsizetype>(0);
    QObject::connect(timer, &QTimer::timeout, s, [s, r, offset, timer] {
        s->write(r.body.mid(*offset, r.piece_size));
        *offset += r.piece_size;
        if (*offset >= r.body.size()) {
            timer->stop();
            s->disconnectFromHost();
        }
    });
    timer->start(r.piece_delay_ms);
}
} // namespace

// Created and deleted in the server thread, where its sockets and timers live. The sockets are its
// children, so deleting it also closes stalled connections.
class TestHttpServerCore : public QTcpServer {
public:
    TestHttpServerCore(TestHttpServer* owner, bool tls, QSslCertificate cert, QSslKey key)
        : owner_(owner), tls_(tls), cert_(std::move(cert)), key_(std::move(key))
    {
    }

protected:
    void incomingConnection(qintptr fd) override
    {
        QTcpSocket* s = nullptr;
        if (tls_) {
            auto* ss = new QSslSocket(this);
            if (!ss->setSocketDescriptor(fd)) {
                delete ss;
                return;
            }
            // Certificate and key must be in place before the handshake starts below.
            ss->setLocalCertificate(cert_);
            ss->setPrivateKey(key_);
            ss->setPeerVerifyMode(QSslSocket::VerifyNone);
            ss->startServerEncryption();
            s = ss;
        } else {
            s = new QTcpSocket(this);
            if (!s->setSocketDescriptor(fd)) {
                delete s;
                return;
            }
        }
        // Kept for the life of the connection, since a request head may arrive in several reads.
        auto buffer = std::make_shared<QByteArray>();
        // Bytes that follow the head, such as a request body, must not bring a second reply.
        auto answered = std::make_shared<bool>(false);
        QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer, answered] {
            buffer->append(s->readAll());
            if (*answered)
                return;
            const qsizetype end = buffer->indexOf("\r\n\r\n");
            if (end < 0)
                return;
            *answered = true;
            // reply_for() has recorded the request by now, so even a stalled one counts in hits().
            const TestHttpServer::Reply r = owner_->reply_for(parse_request(buffer->left(end)));
            if (r.stall)
                return;
            // A request count takes precedence over a delay; a reply with both set waits for the
            // count only.
            if (r.after_requests > 0)
                hold_until_requests(s, r);
            else if (r.delay_ms > 0)
                QTimer::singleShot(r.delay_ms, s, [s, r] { send_reply(s, r); });
            else
                send_reply(s, r);
        });
    }

private:
    // Looks at the request list every 5 ms. With after_requests = 2 the first request is held
    // until a second one is recorded, which can happen because the wait does not block the server
    // thread.
    void hold_until_requests(QTcpSocket* s, const TestHttpServer::Reply& r)
    {
        auto* poll = new QTimer(s);
        QObject::connect(poll, &QTimer::timeout, s, [this, s, r, poll] {
            if (owner_->requests().size() < r.after_requests)
                return;
            // Stopped first, or the next tick would send the reply again.
            poll->stop();
            send_reply(s, r);
        });
        poll->start(5);
    }

    TestHttpServer* owner_;
    bool tls_;
    QSslCertificate cert_;
    QSslKey key_;
};

// On any failure port_ stays 0, so ok() is false and error() gives the reason. A failure before
// the thread is made leaves thread_ null, and the destructor then has nothing to do.
TestHttpServer::TestHttpServer(Scheme scheme) : scheme_(scheme)
{
    QSslCertificate cert;
    QSslKey key;
    if (scheme_ == Scheme::Https) {
        if (!make_certificate())
            return;
        QFile cf(QDir(cert_dir_.path()).filePath(QStringLiteral("cert.pem")));
        QFile kf(QDir(cert_dir_.path()).filePath(QStringLiteral("key.pem")));
        if (!cf.open(QIODevice::ReadOnly) || !kf.open(QIODevice::ReadOnly)) {
            error_ = QStringLiteral("certificate files missing");
            return;
        }
        cert = QSslCertificate(&cf, QSsl::Pem);
        // The key type must match the one make_certificate() asks openssl for, or the key comes
        // out null.
        key = QSslKey(&kf, QSsl::Ec, QSsl::Pem);
        if (cert.isNull() || key.isNull()) {
            error_ = QStringLiteral("certificate or key unreadable");
            return;
        }
    }
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("test-http-server"));
    // Functions invoked on this object run in the thread it was moved to.
    anchor_ = new QObject;
    anchor_->moveToThread(thread_);
    thread_->start();
    // Blocks until the function has run: it uses cert and key by reference, and the port must be
    // known when the constructor returns.
    QMetaObject::invokeMethod(
        anchor_,
        [&] {
            core_ = new TestHttpServerCore(this, scheme_ == Scheme::Https, cert, key);
            // Port 0 lets the system pick a free one, so servers running side by side do not
            // clash.
            if (core_->listen(QHostAddress::LocalHost, 0))
                port_ = core_->serverPort();
            else
                error_ = core_->errorString();
        },
        Qt::BlockingQueuedConnection);
}

TestHttpServer::~TestHttpServer()
{
    if (!thread_)
        return;
    // The core must go while its thread still runs the event loop. Only after the thread has ended
    // may the anchor be deleted from here.
    QMetaObject::invokeMethod(anchor_, [this] { delete core_; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete anchor_;
    delete thread_;
}

bool TestHttpServer::make_certificate()
{
    if (!cert_dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return false;
    }
    QProcess p;
    p.setWorkingDirectory(cert_dir_.path());
    p.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"), QStringLiteral("cert.pem"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
             QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    // Also true when openssl could not be started at all.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        error_ = QStringLiteral("openssl failed: %1").arg(QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

QString TestHttpServer::base_url() const
{
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(scheme_ == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(port_);
}

// The file exists only for an HTTPS server.
QString TestHttpServer::ca_file() const
{
    return QDir(cert_dir_.path()).filePath(QStringLiteral("cert.pem"));
}

void TestHttpServer::set(const QByteArray& path, const Reply& reply)
{
    std::lock_guard lock(mutex_);
    routes_.insert(path, reply);
}

void TestHttpServer::set_file(const QByteArray& path, const QByteArray& body, bool send_length)
{
    Reply r;
    r.body = body;
    r.send_length = send_length;
    set(path, r);
}

void TestHttpServer::set_redirect(const QByteArray& path, const QByteArray& location, int status)
{
    Reply r;
    r.status = status;
    r.headers << qMakePair(QByteArrayLiteral("Location"), location);
    // Differs from the file's content, so a client that saves this answer instead of following it
    // is noticed.
    r.body = "redirect body, not the file";
    set(path, r);
}

void TestHttpServer::set_status(const QByteArray& path, int status)
{
    Reply r;
    r.status = status;
    r.body = reason_phrase(status) + " page";
    set(path, r);
}

void TestHttpServer::set_stall(const QByteArray& path)
{
    Reply r;
    r.stall = true;
    set(path, r);
}

int TestHttpServer::hits(const QByteArray& path) const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Request& r : requests_)
        n += r.path == path ? 1 : 0;
    return n;
}

int TestHttpServer::hits_with_query(const QByteArray& path, const QByteArray& query) const
{
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const Request& r : requests_)
        n += (r.path == path && r.query == query) ? 1 : 0;
    return n;
}

QList<TestHttpServer::Request> TestHttpServer::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

TestHttpServer::Reply TestHttpServer::reply_for(const Request& request)
{
    std::lock_guard lock(mutex_);
    // Recorded before the lookup, so requests that end in a 404 are counted too.
    requests_ << request;
    // A route set for "path?query" answers that query only; it goes before the path's own route.
    const auto exact = routes_.constFind(request.path + '?' + request.query);
    // With routes "/a" and "/a?v=1", a request for "/a?v=1" gets the second and "/a?v=2" the
    // first.
    if (!request.query.isEmpty() && exact != routes_.constEnd())
        return *exact;
    const auto it = routes_.constFind(request.path);
    if (it != routes_.constEnd())
        return *it;
    Reply r;
    r.status = 404;
    r.body = "Not Found page";
    return r;
}

QString TestHttpServer::closed_port_url()
{
    // Bind a port, then let it go: nothing listens there any more.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return QStringLiteral("http://127.0.0.1:9");
    // Read before close(), after which the port is reported as 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}
