/*
 * Runs one HTTP request to its end in the calling thread by spinning a local event loop. Arriving
 * bytes are pumped in blocks to a sink, which either collects them in memory or writes them to a
 * temporary file; the sink can refuse a block and so end the transfer. Two timers can end it as
 * well. Whichever side stops first records its reason, and after the loop that reason takes
 * precedence over Qt's own error, the status check and the length check.
 */
#include "bridge/http_fetch.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {
QNetworkRequest make_request(const QUrl& url, const HttpOptions& options)
{
    QNetworkRequest req(url);
    req.setRawHeader("User-Agent", options.user_agent);
    if (options.identity_encoding)
        req.setRawHeader("Accept-Encoding", "identity");
    // Follows redirects, but never from https down to plain http.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setMaximumRedirectsAllowed(options.max_redirects);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The certificates are added to a copy of the default configuration, so they apply to this
    // request alone.
    for (const QString& file : options.extra_ca_files)
        ssl.addCaCertificates(file, QSsl::Pem);
    req.setSslConfiguration(ssl);
    return req;
}

QString seconds_text(int ms)
{
    // Whole seconds print without decimals: 30000 gives "30", 1500 gives "1.5".
    return QString::number(ms / 1000.0, 'g', 6);
}

bool body_is_encoded(const QNetworkReply& reply)
{
    const QByteArray enc = reply.rawHeader("Content-Encoding").trimmed().toLower();
    return !enc.isEmpty() && enc != "identity";
}
} // namespace

HttpOutcome http_stream(const QString& url, const HttpOptions& options, const HttpBlockSink& sink,
                        const HttpProgress& progress, qint64 block_size)
{
    HttpOutcome out;
    const QUrl qurl(url);
    const QString scheme = qurl.scheme().toLower();
    if (!qurl.isValid() || qurl.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        out.error = QStringLiteral("Invalid URL '%1'").arg(url);
        return out;
    }

    QNetworkAccessManager nam;
    // Declared after the manager so that it is destroyed first; the manager owns its replies and
    // would otherwise delete this one before the unique_ptr does.
    std::unique_ptr<QNetworkReply> reply(nam.get(make_request(qurl, options)));
    // Bounded buffering: the socket is read only as fast as the blocks are consumed.
    reply->setReadBufferSize(block_size * 4);

    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    QTimer deadline;
    deadline.setSingleShot(true);
    QString failure; // our own reason for stopping, when we stopped it

    // The reason is stored before abort(), which makes the reply finish with a cancellation error
    // of its own. A later call keeps the first reason.
    auto stop = [&](const QString& why) {
        if (failure.isEmpty())
            failure = why;
        if (reply->isRunning())
            reply->abort();
        loop.quit();
    };
    auto restart_idle = [&] {
        if (options.idle_timeout_ms > 0)
            idle.start(options.idle_timeout_ms);
    };
    auto status_of = [&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    auto pump = [&] {
        if (!failure.isEmpty()) {
            // Bytes are still drained after a failure, because the read buffer is bounded and a
            // full one would keep the reply from reaching its end.
            reply->skip(reply->bytesAvailable());
            return;
        }
        const int status = status_of();
        if (status >= 300 && status < 400) {
            // The body of a redirect that is being followed is of no interest.
            reply->skip(reply->bytesAvailable());
            return;
        }
        if (status >= 400) {
            // The error page is read and dropped; the reply fails on its own when it ends.
            const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
            // Set on the first block of the error page, so later blocks take the draining branch
            // above. An error answer without a body never gets here and is reported through
            // reply->error() below.
            failure = QStringLiteral("HTTP error %1 %2 for url: %3").arg(status).arg(reason, reply->url().toString());
            reply->skip(reply->bytesAvailable());
            return;
        }
        while (reply->bytesAvailable() > 0) {
            const QByteArray block = reply->read(block_size);
            if (block.isEmpty())
                break;
            out.received += block.size();
            QString why;
            if (!sink(block.constData(), block.size(), &why)) {
                stop(why.isEmpty() ? QStringLiteral("Download stopped") : why);
                return;
            }
            if (progress)
                progress(out.received, out.total);
        }
    };

    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &loop, [&] {
        const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
        // Qt hands over a compressed body already unpacked, so the announced length would not
        // match the bytes counted; 0 turns off both the percentage and the length check.
        out.total = (len.isValid() && !body_is_encoded(*reply)) ? len.toLongLong() : 0;
        restart_idle();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &loop, [&] {
        restart_idle();
        pump();
    });
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&] { restart_idle(); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
        stop(QStringLiteral("Read timed out (no data for %1 s)").arg(seconds_text(options.idle_timeout_ms)));
    });
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        stop(QStringLiteral("Request timed out after %1 s").arg(seconds_text(options.total_timeout_ms)));
    });
    restart_idle();
    // Started once and never restarted, unlike the idle timer, so it also ends a transfer that is
    // still receiving data.
    if (options.total_timeout_ms > 0)
        deadline.start(options.total_timeout_ms);

    // A reply that has already finished emits no further signal to quit the loop, and with both
    // limits at 0 exec() would then never return.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    deadline.stop();
    // The sink can still refuse a block here, which is why the failure is examined only after this
    // call.
    if (failure.isEmpty() && reply->error() == QNetworkReply::NoError)
        pump(); // whatever arrived together with the end of the body

    out.status = status_of();
    if (!failure.isEmpty()) {
        out.error = failure;
        return out;
    }
    if (reply->error() != QNetworkReply::NoError) {
        out.error = reply->errorString();
        return out;
    }
    // A reply can end without a network error and still carry no usable body, such as a 304; the
    // pump has dropped the bytes of such an answer.
    if (out.status < 200 || out.status >= 300) {
        out.error = QStringLiteral("Unexpected HTTP status %1 for url: %2").arg(out.status).arg(reply->url().toString());
        return out;
    }
    // With 1000 bytes announced and 900 received the request fails although Qt reported no error.
    // An unannounced length can't be checked this way.
    if (out.total > 0 && out.received != out.total) {
        out.error = QStringLiteral("Connection ended after %1 of %2 bytes").arg(out.received).arg(out.total);
        return out;
    }
    out.ok = true;
    return out;
}

HttpOutcome http_get(const QString& url, const HttpOptions& options, QByteArray* body, qint64 max_bytes)
{
    body->clear();
    HttpOutcome out = http_stream(url, options, [&](const char* data, qint64 size, QString* why) {
        // Checked before appending, so the body never grows past the limit; exactly max_bytes
        // still passes.
        if (body->size() + size > max_bytes) {
            *why = QStringLiteral("Response larger than %1 bytes").arg(max_bytes);
            return false;
        }
        body->append(data, size);
        return true;
    });
    // Blocks collected before the failure are dropped, so a caller never finds a partial body.
    if (!out.ok)
        body->clear();
    return out;
}

HttpOutcome http_download(const QString& url, const QString& dest_path, const HttpOptions& options,
                          const std::function<void(double)>& progress)
{
    HttpOutcome out;
    QSaveFile file(dest_path);
    if (!file.open(QIODevice::WriteOnly)) {
        out.error = QStringLiteral("Cannot write '%1': %2").arg(dest_path, file.errorString());
        return out;
    }
    // The caller's options are const, so a copy asks for the raw bytes; this keeps the announced
    // length comparable with what arrives.
    HttpOptions opts = options;
    opts.identity_encoding = true;
    out = http_stream(
        url, opts,
        [&](const char* data, qint64 size, QString* why) {
            // A short write counts as a failure too, for example when the disk fills up.
            if (file.write(data, size) != size) {
                *why = QStringLiteral("Cannot write '%1': %2").arg(dest_path, file.errorString());
                return false;
            }
            return true;
        },
        [&](qint64 received, qint64 total) {
            // For example, 65536 of 262144 bytes gives 25.0; the check on total also prevents a
            // division by zero.
            if (progress && total > 0)
                progress(static_cast<double>(received) / static_cast<double>(total) * 100.0);
        });
    // Only commit() puts the file in place, so a transfer that arrived whole can still fail here.
    if (out.ok && !file.commit()) {
        out.ok = false;
        out.error = QStringLiteral("Cannot write '%1': %2").arg(dest_path, file.errorString());
    }
    if (!out.ok)
        file.cancelWriting(); // drops the temporary file; dest_path was never touched
    return out;
}
