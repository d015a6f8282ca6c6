// download_file against a local HTTP/HTTPS server: what is saved, what is reported, and that a
// failure leaves neither a partial file behind nor a changed one: what was there stays.
#include "support/test_app.h"
#include "support/test_http_server.h"
#include "bridge/bridge.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cmath>
#include <unistd.h>

namespace {
// The bytes repeat only every 1792 (256 times 7), and 65536 is not a multiple of that. A
// 65536-byte block that is lost, doubled or swapped with its neighbour therefore changes the
// contents, which a constant fill would hide.
QByteArray pattern_body(int size)
{
    // Leaving the buffer uninitialised is fine because the loop sets each byte.
    QByteArray b(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        b[i] = static_cast<char>((i * 31 + i / 7) & 0xff);
    return b;
}

QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Hidden and system entries are listed too, so a temporary file with a leading dot can't go
// unnoticed.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

// Returns the lines in log order. A failure logged at another level is marked and kept, not
// dropped, so it still counts in the checks on the number of lines.
QStringList failure_lines(TestApp& t)
{
    QStringList out;
    for (const auto& [m, level] : t.app->log_snapshot())
        if (m.startsWith("Download failed: ")) {
            if (level != LogLevel::Error)
                out << "(wrong level) " + m;
            else
                out << m;
        }
    return out;
}
} // namespace

// Both servers live as long as the test object, and initTestCase gives them their replies once.
// Each test then starts its own TestApp, calls download_file through its bridge, and judges the
// outcome by the return value, the folder's entries and the failure lines in that app's log.
class TestDownloads : public QObject {
    Q_OBJECT
    TestHttpServer http;
    // Empty until initTestCase fills it. The data functions may use it because QTest runs them
    // after that.
    std::unique_ptr<TestHttpServer> https;
    const QByteArray body = pattern_body(300001); // a little over four and a half blocks

    // A folder of its own for each download, so leftovers are easy to see.
    QTemporaryDir out;

    // Data-driven tests pass the row's tag as the name, so a tag used twice would make two
    // downloads share a folder and spoil the checks on its entries.
    QString fresh_folder(const QString& name)
    {
        const QString d = QDir(out.path()).filePath(name);
        QDir().mkpath(d);
        return d;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(http.ok(), qPrintable(http.error()));
        https = std::make_unique<TestHttpServer>(TestHttpServer::Scheme::Https);
        QVERIFY2(https->ok(), qPrintable(https->error()));

        http.set_file("/with-length.bin", body);
        http.set_file("/without-length.bin", body, false);
        TestHttpServer::Reply slow;
        slow.body = body;
        // 300001 bytes in pieces of 20000 make 16 pieces, the last a single byte, so pieces and
        // download blocks don't line up.
        slow.piece_size = 20000;
        slow.piece_delay_ms = 2;
        http.set("/in-pieces.bin", slow);
        // This redirect gives a full address and the next one only a path, so following
        // /moved-twice passes through both forms before it reaches the file.
        http.set_redirect("/moved", http.base_url().toUtf8() + "/with-length.bin");
        http.set_redirect("/moved-twice", "/moved", 301);
        // Points to itself, so only a limit on the number of redirects can end it.
        http.set_redirect("/loop", "/loop");
        http.set_redirect("/moved-to-missing", "/missing.bin", 307);
        TestHttpServer::Reply cut;
        cut.body = body.left(200000);
        // Promises 300001 bytes but sends 200000, so the reply ends 100001 bytes early.
        cut.announced_length = body.size();
        http.set("/cut-short.bin", cut);
        http.set_stall("/stalls.bin");
        http.set_status("/error.bin", 500);

        https->set_file("/secure.bin", body);
        // Leads from an encrypted connection to a plain one. The file it names exists and loads
        // well over HTTP, so a failure can only come from refusing the step down.
        https->set_redirect("/to-plain-http", http.base_url().toUtf8() + "/with-length.bin");
    }

    void saves_the_whole_body_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("trust_test_ca");
        QTest::addColumn<bool>("progress_expected");
        const QString h = http.base_url();
        QTest::newRow("content-length") << h + "/with-length.bin" << false << true;
        // A percentage needs the total size; without it the callback must not be called at all.
        QTest::newRow("no content-length: no progress") << h + "/without-length.bin" << false << false;
        QTest::newRow("body in small pieces") << h + "/in-pieces.bin" << false << true;
        QTest::newRow("redirect followed, its own body ignored") << h + "/moved" << false << true;
        QTest::newRow("relative redirect, then another") << h + "/moved-twice" << false << true;
        QTest::newRow("https with a trusted certificate") << https->base_url() + "/secure.bin" << true << true;
    }

    void saves_the_whole_body()
    {
        QFETCH(QString, url);
        QFETCH(bool, trust_test_ca);
        QFETCH(bool, progress_expected);
        TestApp t;
        // The settings are changed while the app starts, so the server's certificate authority is
        // known before the first request.
        t.start([&](Settings& s, Timings&) {
            if (trust_test_ca)
                s.extra_ca_files = {https->ca_file()};
        });
        const QString folder = fresh_folder(QTest::currentDataTag());
        const QString dest = QDir(folder).filePath("file.bin");
        // An older file of the same name is replaced.
        QFile old(dest);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old contents");
        old.close();

        QList<double> calls;
        QVERIFY(t.app->bridge->download_file(url, dest, [&](double p) { calls << p; }));
        QVERIFY(read_file(dest) == body);
        // Also shows that no temporary file remains after a success.
        QCOMPARE(entries(folder), QStringList{"file.bin"});
        QCOMPARE(failure_lines(t), QStringList());

        if (!progress_expected) {
            QCOMPARE(calls.size(), 0);
            return;
        }
        // One call per block of at most 65536 bytes, rising to exactly 100.
        const double block_percent = 65536.0 / body.size() * 100.0;
        QVERIFY2(calls.size() >= std::ceil(body.size() / 65536.0), qPrintable(QString::number(calls.size())));
        double last = 0;
        for (double p : calls) {
            // Starting from 0, this rules out a repeated value and a first call at 0 percent.
            QVERIFY(p > last);
            // The small allowance is for rounding in the percentages.
            QVERIFY(p - last <= block_percent + 1e-9);
            last = p;
        }
        QCOMPARE(calls.last(), 100.0);
    }

    void sends_the_plain_user_agent()
    {
        TestApp t;
        t.start();
        const QString dest = QDir(fresh_folder("agent")).filePath("f.bin");
        // The query reaches the same file, and the check below shows that the server records the
        // path without it.
        QVERIFY(t.app->bridge->download_file(http.base_url() + "/with-length.bin?agent", dest));
        const auto reqs = http.requests();
        QCOMPARE(reqs.last().path, QByteArray("/with-length.bin"));
        QCOMPARE(reqs.last().headers.value("user-agent"), QByteArray("Mozilla/5.0"));
    }

    void failure_keeps_what_was_there_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("trust_test_ca");
        QTest::addColumn<QString>("reason"); // part of the logged error
        const QString h = http.base_url();
        const QString hs = https->base_url();
        QTest::newRow("404") << h + "/missing.bin" << false << "404";
        QTest::newRow("500") << h + "/error.bin" << false << "500";
        QTest::newRow("redirect to a 404") << h + "/moved-to-missing" << false << "404";
        QTest::newRow("endless redirects") << h + "/loop" << false << "redirect";
        QTest::newRow("body shorter than content-length") << h + "/cut-short.bin" << false << "";
        QTest::newRow("server stalls") << h + "/stalls.bin" << false << "timed out";
        QTest::newRow("nothing listens") << TestHttpServer::closed_port_url() + "/x.bin" << false << "";
        QTest::newRow("untrusted certificate") << hs + "/secure.bin" << false << "certificate";
        QTest::newRow("https redirected to plain http") << hs + "/to-plain-http" << true << "redirect";
        QTest::newRow("not a web address") << "ftp://127.0.0.1/x.bin" << false << "";
    }

    void failure_keeps_what_was_there()
    {
        QFETCH(QString, url);
        QFETCH(bool, trust_test_ca);
        QFETCH(QString, reason);
        TestApp t;
        // Only the stall waits for the time-out; every other row must fail for its own reason
        // first, also on a loaded machine where a TLS handshake can take seconds.
        const bool stall = QString(QTest::currentDataTag()) == QLatin1String("server stalls");
        t.start([&](Settings& s, Timings& tm) {
            // The stall row waits this long twice, once for each of its two downloads.
            tm.download_timeout_ms = stall ? 400 : 60000;
            if (trust_test_ca)
                s.extra_ca_files = {https->ca_file()};
        });
        const QString folder = fresh_folder(QTest::currentDataTag());
        const QString dest = QDir(folder).filePath("file.bin");
        // The firmware that worked before: a failed re-download must leave it as it was.
        QFile old(dest);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("earlier firmware");
        old.close();
        const QString absent = QDir(folder).filePath("absent.bin");

        QList<double> calls;
        QVERIFY(!t.app->bridge->download_file(url, dest, [&](double p) { calls << p; }));
        QCOMPARE(entries(folder), QStringList{"file.bin"}); // no temporary file left beside it
        QCOMPARE(read_file(dest), QByteArray("earlier firmware"));
        // Where nothing was, nothing is left.
        QVERIFY(!t.app->bridge->download_file(url, absent));
        QCOMPARE(entries(folder), QStringList{"file.bin"});
        const QStringList failures = failure_lines(t);
        // One line for each of the two downloads: a failure is logged once, neither silently nor
        // twice.
        QCOMPARE(failures.size(), 2);
        QVERIFY2(failures[0].contains(reason, Qt::CaseInsensitive), qPrintable(failures[0]));
        // Something must follow the prefix, whatever the row's reason is.
        QVERIFY(failures[0].size() > QString("Download failed: ").size());
        // Progress may have been reported before the failure, as with the cut body, which stops
        // near 67 percent, but it must not have claimed completion.
        for (double p : calls)
            QVERIFY(p < 100.0);
    }

    void unwritable_folder_fails_before_asking_the_server_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing folder") << "missing";
        if (geteuid() != 0) // root writes anywhere
            QTest::newRow("read-only folder") << "read-only";
    }

    void unwritable_folder_fails_before_asking_the_server()
    {
        QFETCH(QString, kind);
        TestApp t;
        t.start();
        // For the missing kind this folder is deliberately not created.
        QString folder = QDir(out.path()).filePath("unwritable-" + kind);
        if (kind == "read-only") {
            QDir().mkpath(folder);
            // Reading and entering stay allowed, but no file can be created in it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        }
        // Other tests fetch the same path, so the count is compared with its value before the
        // call, not with zero.
        const int before = http.hits("/with-length.bin");
        QVERIFY(!t.app->bridge->download_file(http.base_url() + "/with-length.bin", QDir(folder).filePath("f.bin")));
        QCOMPARE(http.hits("/with-length.bin"), before);
        const QStringList failures = failure_lines(t);
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].contains("f.bin"), qPrintable(failures[0]));
        if (kind == "read-only") {
            QCOMPARE(entries(folder), QStringList());
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    void works_from_a_worker_task()
    {
        TestApp t;
        t.start();
        const QString dest = QDir(fresh_folder("worker")).filePath("f.bin");
        // Atomic because the task writes it while the test's thread reads it. The start value -1
        // tells a task that never ran from a download that failed, which gives 0.
        std::atomic<int> result{-1};
        t.app->run_task([&] { result = t.app->bridge->download_file(http.base_url() + "/with-length.bin", dest) ? 1 : 0; });
        // The task holds references to dest and result, so it has to finish before they are read
        // or go out of scope.
        QVERIFY(t.drain());
        QCOMPARE(result.load(), 1);
        QVERIFY(read_file(dest) == body);
    }
};

QTEST_MAIN(TestDownloads)
#include "test_downloads.moc"
