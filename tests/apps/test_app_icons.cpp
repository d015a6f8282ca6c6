// Store icons: cache phase, page patterns, size rewriting, the atomic cache and overlapping passes.
#include "apps/apps_rig.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTest>

namespace {
QByteArray png(int side, QColor color = Qt::red)
{
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

const QByteArray kDetails = "/store/apps/details";

struct IconRig : AppsRig {
    explicit IconRig(const QStringList& packages) : AppsRig(QStringLiteral("empty"))
    {
        // Every phone lists its framework among the system packages.
        phone.addPackage(QStringLiteral("android"), QStringLiteral("Android System"), QStringLiteral("14"), true);
        phone.setPackageFlag(QStringLiteral("android"), QStringLiteral("no_launcher"));
        for (const QString& id : packages)
            phone.addPackage(id);
    }
    QString icon_file(const QString& id) const { return QDir(t.app->icons_dir).filePath(id + ".png"); }
    // The store page of `id` names `image_path` on the image host in a srcset.
    void publish(const QString& id, const QByteArray& image_path, const QByteArray& body, int delay_ms = 0)
    {
        TestHttpServer::Reply page;
        page.body = "<img srcset=\"" + store.base_url().toUtf8() + image_path + "=s180-rw\">";
        page.delay_ms = delay_ms;
        store.set(kDetails + "?id=" + id.toUtf8(), page);
        store.set_file(image_path + "=s48-rw", body);
    }
    int page_hits(const QString& id) const { return store.hits_with_query(kDetails, "id=" + id.toUtf8()); }
    bool row_shows_icon(const QString& id)
    {
        QCoreApplication::processEvents();
        const int row = column(2).indexOf(id);
        const QPixmap shown = page().app_proxy->index(row, 0).data(Qt::DecorationRole).value<QPixmap>();
        return shown.toImage().pixelColor(12, 12) != QColor("#808080");
    }
};
} // namespace

class TestAppIcons : public QObject {
    Q_OBJECT
private slots:
    void cached_files_come_first_and_need_no_network()
    {
        IconRig rig({"com.a.cached", "com.a.broken"});
        QDir().mkpath(rig.t.app->icons_dir);
        QFile f(rig.icon_file("com.a.cached"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(png(512, Qt::blue)); // any size on disk is shown at 24x24
        f.close();
        QFile b(rig.icon_file("com.a.broken"));
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("not an image");
        b.close();
        QVERIFY(rig.load("All Apps"));
        QVERIFY(rig.drain_and_show());
        QCOMPARE(rig.page().cached_icon("com.a.cached").size(), QSize(24, 24));
        QVERIFY(rig.row_shows_icon("com.a.cached"));
        QVERIFY(!rig.row_shows_icon("com.a.broken"));
        QVERIFY(rig.store.requests().isEmpty()); // a file on disk is never asked for again
    }

    void store_page_image_and_atomic_cache()
    {
        IconRig rig({"com.a.good", "com.a.junk", "com.a.unlisted", "bad_id"});
        rig.publish("com.a.good", "/icons/good", png(48));
        rig.publish("com.a.junk", "/icons/junk", "<html>sorry</html>");
        QVERIFY(rig.load("All Apps"));
        QVERIFY(rig.drain_and_show());
        // The srcset address was asked for at 48 pixels, kept and shown.
        QCOMPARE(rig.store.hits("/icons/good=s48-rw"), 1);
        QVERIFY(QFile::exists(rig.icon_file("com.a.good")));
        QVERIFY(rig.row_shows_icon("com.a.good"));
        QCOMPARE(rig.store.requests().first().headers.value("user-agent"),
                 QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36"));
        // A body that is no image is never kept; nothing but finished icons in the folder.
        QCOMPARE(rig.store.hits("/icons/junk=s48-rw"), 1);
        QCOMPARE(QDir(rig.t.app->icons_dir).entryList(QDir::Files | QDir::Hidden), QStringList({"com.a.good.png"}));
        // An id that is no package id never reaches the store.
        for (const auto& r : rig.store.requests())
            QVERIFY(!r.query.contains("bad_id"));

        // The next pass asks again for what it could not get, never for what it has.
        QCOMPARE(rig.page_hits("com.a.unlisted"), 1);
        rig.search("x");
        QVERIFY(rig.drain_and_show());
        QCOMPARE(rig.page_hits("com.a.unlisted"), 2);
        QCOMPARE(rig.page_hits("com.a.junk"), 2);
        QCOMPARE(rig.page_hits("com.a.good"), 1);
        // The icon of a hidden row is kept and shown once the search is cleared.
        rig.publish("com.a.unlisted", "/icons/late", png(48, Qt::green));
        rig.search("com.a.junk");
        QVERIFY(rig.drain_and_show());
        QCOMPARE(rig.page().cached_icon("com.a.unlisted").size(), QSize(24, 24));
        rig.search("");
        QVERIFY(rig.row_shows_icon("com.a.unlisted"));
    }

    void overlapping_passes_ask_the_store_once_per_package()
    {
        const QStringList ids = {"com.b.one", "com.b.two", "com.b.three", "com.b.four"};
        IconRig rig(ids);
        for (const QString& id : ids)
            rig.publish(id, "/icons/" + id.toUtf8(), png(48), 150);
        QVERIFY(rig.load("All Apps"));
        for (const char* text : {"c", "co", "com", "com.", "com.b"}) {
            rig.search(QString::fromLatin1(text)); // one pass per keystroke, all running at once
            QTest::qWait(20);
        }
        QVERIFY(rig.drain_and_show());
        for (const QString& id : ids) {
            QCOMPARE(rig.page_hits(id), 1);
            QVERIFY(rig.row_shows_icon(id));
        }
    }
};

QTEST_MAIN(TestAppIcons)
#include "test_app_icons.moc"
