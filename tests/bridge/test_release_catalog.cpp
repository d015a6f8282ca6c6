// The release catalog: picking versions out of listing pages, the look-ups against a local
// server, the names fixed at start-up and the version menus.
#include "app/startup.h"
#include "bridge/release_catalog.h"
#include "support/test_app.h"
#include "support/test_http_server.h"
#include "bridge/bridge.h"
#include "setup/setup_page.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using OptText = std::optional<QString>;
// QTest keeps the cells of a data table as meta-type values, so a type used with addColumn or
// QFETCH has to be declared here first.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(Release)

namespace {
// Each path starts and ends with a slash, because the tests join it to base_url(), which has no
// slash at its end. SA_PATH lies below NORMAL_PATH, so the server must tell the two apart by the
// whole path, not by a prefix.
const QByteArray SA_PATH = "/programs/launcher/deviceowner/version4/";
const QByteArray NORMAL_PATH = "/programs/launcher/";
const QByteArray FIRMWARE_PATH = "/programs/firmware/";

// A directory listing the way a web server writes one: each file as link target and text.
QByteArray listing(const QStringList& files)
{
    // The parent link is part of the page even when no file is listed, so the empty listing still
    // holds a link that must not be taken for a release.
    QByteArray page = "<html><head><title>Index of /</title></head><body><h1>Index of /</h1><pre>"
                      "<a href=\"../\">../</a>\n";
    // Each name is written twice, as link target and as text. A search through the page therefore
    // finds each version twice, which is why the expected lists below hold pairs such as 4.9.3,
    // 4.9.3.
    for (const QString& f : files)
        page += "<a href=\"" + f.toUtf8() + "\">" + f.toUtf8() + "</a>    01-Jan-2025 10:00    5M\n";
    return page + "</pre></body></html>\n";
}
} // namespace

// One HTTP server serves all tests of the class, and its request log grows from test to test. A
// test therefore sets the pages it needs itself and looks only at the requests it caused.
class TestReleaseCatalog : public QObject {
    Q_OBJECT
    TestHttpServer server;

private slots:
    // When initTestCase fails, QTest runs none of the other tests, so a server that could not
    // start is reported once with its own error text.
    void initTestCase() { QVERIFY2(server.ok(), qPrintable(server.error())); }

    // ---- reading pages ----------------------------------------------------------------------

    void version_order_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("expected");
        // As text, 4.10.0 would sort below 4.9.3 because '1' comes before '9'. The parts have to
        // be compared as numbers, 10 against 9.
        QTest::newRow("minor compared as a number") << "4.10.0" << "4.9.3" << 1;
        QTest::newRow("and the other way round") << "4.9.3" << "4.10.0" << -1;
        QTest::newRow("major outweighs the rest") << "2.0.0" << "1.99.99" << 1;
        QTest::newRow("patch decides last") << "1.2.3" << "1.2.4" << -1;
        QTest::newRow("equal") << "1.2.3" << "1.2.3" << 0;
        QTest::newRow("leading zeros are the same number") << "01.002.3" << "1.2.3" << 0;
        // Both major numbers have more than 19 digits and exceed the largest unsigned 64-bit
        // value, about 1.8 * 10^19. A comparison that converts the parts to machine integers would
        // overflow on either side.
        QTest::newRow("longer than any machine number") << "100000000000000000000.0.0" << "99999999999999999999.9.9" << 1;
    }

    void version_order()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // The result is compared exactly, so compare_versions must return -1, 0 or 1 and not just
        // a value with the right sign.
        QTEST(compare_versions(a, b), "expected");
    }

    void versions_in_pages_data()
    {
        QTest::addColumn<Release>("release");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("found");   // page order, repeats kept
        // The optional is unset when no file name matches, which keeps "nothing found" apart from
        // an empty version text.
        QTest::addColumn<OptText>("newest");
        QTest::addColumn<QStringList>("all");     // newest first, no repeats

        QTest::newRow("4.10.0 is newer than 4.9.3")
            << Release::SuperAdminApk
            << QString::fromUtf8(listing({"superadminmainv4.9.3.apk", "superadminmainv4.10.0.apk"}))
            << QStringList{"4.9.3", "4.9.3", "4.10.0", "4.10.0"} << OptText("4.10.0")
            << QStringList{"4.10.0", "4.9.3"};
        // The foreign files carry 9.9.9 and 8.0.0, both above the expected 1.5.0, so either would
        // win if it were counted. 1.5.0 also beats 1.4.12, since the minor number decides before
        // the patch number is looked at.
        QTest::newRow("other releases' files are not counted")
            << Release::NormalApk
            << QString::fromUtf8(listing({"superadminmainv9.9.9.apk", "brenvolauncherv1.5.0.apk",
                                          "brenvo_coinslot_wifi_v8.0.0.bin", "brenvolauncherv1.4.12.apk"}))
            << QStringList{"1.5.0", "1.5.0", "1.4.12", "1.4.12"} << OptText("1.5.0")
            << QStringList{"1.5.0", "1.4.12"};
        // The checksum file's name contains the whole firmware name, and the search counts it too:
        // two hits from the .bin and two from the .sha256 make four times 2.1.0. Removing repeats
        // happens only in the final list.
        QTest::newRow("firmware files")
            << Release::Firmware
            << QString::fromUtf8(listing({"brenvo_coinslot_wifi_v2.0.1.bin", "brenvo_coinslot_wifi_v2.1.0.bin",
                                          "brenvo_coinslot_wifi_v2.1.0.bin.sha256"}))
            << QStringList{"2.0.1", "2.0.1", "2.1.0", "2.1.0", "2.1.0", "2.1.0"} << OptText("2.1.0")
            << QStringList{"2.1.0", "2.0.1"};
        // The page is plain text here, so each name is found once. 4.01.0 and 4.1.0 compare as
        // equal, yet both stay in the list because repeats are dropped by their text, and equal
        // versions keep their page order.
        QTest::newRow("equal numbers written differently: the first on the page wins")
            << Release::SuperAdminApk << "superadminmainv4.01.0.apk superadminmainv4.1.0.apk"
            << QStringList{"4.01.0", "4.1.0"} << OptText("4.01.0") << QStringList{"4.01.0", "4.1.0"};
        // One name for each way to miss: two numbers instead of three, no version, another
        // extension, other letter case, and digits from the Arabic-Indic block, which a digit test
        // that accepts all of Unicode would let through.
        QTest::newRow("names that only look alike")
            << Release::SuperAdminApk
            << "superadminmainv4.2.apk superadminmain.apk superadminmainv4.2.0.zip SuperAdminMainV4.3.0.apk "
               "superadminmainv\u0664.\u0662.\u0660.apk"
            << QStringList{} << OptText() << QStringList{};
        QTest::newRow("no files at all") << Release::Firmware << QString::fromUtf8(listing({})) << QStringList{}
                                         << OptText() << QStringList{};
    }

    void versions_in_pages()
    {
        QFETCH(Release, release);
        QFETCH(QString, page);
        QFETCH(QStringList, found);
        QFETCH(OptText, newest);
        QFETCH(QStringList, all);
        // The three functions form a chain: the versions found in the page are the input of the
        // other two. A wrong search result ends the test here, so a failure further down points at
        // the ranking itself.
        QCOMPARE(find_versions(page, release), found);
        QCOMPARE(newest_version(found), newest);
        QCOMPARE(versions_newest_first(found), all);
    }

    void strict_utf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("<a>superadminmainv1.0.0.apk</a>") << true;
        // The bytes c3 a9 are one letter in UTF-8, so bytes above 0x7f are accepted when they form
        // a complete sequence.
        QTest::newRow("two-byte letters") << QByteArray("Caf\xc3\xa9") << true;
        QTest::newRow("stray byte") << QByteArray("ok \xff ok") << false;
        // In UTF-8 the byte e9 opens a three-byte sequence, but a space follows it. The readable
        // version name after it does not save the page: decoding is all or nothing.
        QTest::newRow("latin-1 letter") << QByteArray("Caf\xe9 superadminmainv1.0.0.apk") << false;
        QTest::newRow("sequence cut at the end") << QByteArray("abc\xc3") << false;
        // c0 af spells the slash, 0x2f, in two bytes where one is enough. UTF-8 forbids such
        // longer forms.
        QTest::newRow("overlong slash") << QByteArray("a\xc0\xaf") << false;
        // ed a0 80 would decode to U+D800, a surrogate, which is reserved for UTF-16 and is not a
        // character of its own.
        QTest::newRow("surrogate half") << QByteArray("a\xed\xa0\x80") << false;
    }

    void strict_utf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        // Only success or failure is compared. An unset result means the bytes were refused; the
        // decoded text is not checked here.
        QCOMPARE(decode_utf8_strict(bytes).has_value(), valid);
    }

    // ---- the look-ups against a web site ----------------------------------------------------

    void lookups_data()
    {
        QTest::addColumn<QByteArray>("sa_page");
        QTest::addColumn<QByteArray>("firmware_page");
        QTest::addColumn<QString>("mode"); // "serve", "404", "stall"
        QTest::addColumn<OptText>("latest_sa");
        // A plain text, unlike latest_sa: the firmware look-up gives 2.0.1 when it finds nothing,
        // while the APK look-ups give an unset optional or an empty list.
        QTest::addColumn<QString>("latest_firmware");
        QTest::addColumn<QStringList>("all_sa");

        QTest::newRow("versions found")
            << listing({"superadminmainv4.9.3.apk", "superadminmainv4.10.0.apk"})
            << listing({"brenvo_coinslot_wifi_v2.3.4.bin"}) << "serve" << OptText("4.10.0") << "2.3.4"
            << QStringList{"4.10.0", "4.9.3"};
        QTest::newRow("no matching file: fallbacks")
            << listing({"readme.txt"}) << listing({"notes.bin"}) << "serve" << OptText() << "2.0.1" << QStringList{};
        // Both pages hold a well-formed version name, but the stray bytes at the end make the
        // whole page unusable. The fallback 2.0.1 instead of 2.3.4 shows that no part of such a
        // page is read.
        QTest::newRow("not UTF-8: fallbacks")
            << listing({"superadminmainv4.9.3.apk"}) + "\xff\xfe"
            << listing({"brenvo_coinslot_wifi_v2.3.4.bin"}) + "caf\xe9" << "serve" << OptText() << "2.0.1"
            << QStringList{};
        QTest::newRow("listing missing: fallbacks") << QByteArray() << QByteArray() << "404" << OptText() << "2.0.1"
                                                    << QStringList{};
        // The page columns stay empty in this row and in the one before it, because these modes
        // never serve a body.
        QTest::newRow("server stalls: fallbacks after the time-out")
            << QByteArray() << QByteArray() << "stall" << OptText() << "2.0.1" << QStringList{};
    }

    void lookups()
    {
        QFETCH(QByteArray, sa_page);
        QFETCH(QByteArray, firmware_page);
        QFETCH(QString, mode);
        // Both listings get the same treatment in a row, so that the APK and the firmware look-up
        // meet the same kind of failure.
        for (const QByteArray& path : {SA_PATH, FIRMWARE_PATH}) {
            const QByteArray page = path == SA_PATH ? sa_page : firmware_page;
            if (mode == "serve")
                server.set_file(path, page);
            else if (mode == "404")
                server.set_status(path, 404);
            else
                server.set_stall(path);
        }
        TestApp t;
        t.start([&](Settings& s, Timings& tm) {
            s = t.settings(server.base_url());
            // Short only where the site stalls: a loaded machine may take longer than that to
            // answer from the local server, which is no fallback case.
            tm.listing_timeout_ms = mode == "stall" ? 300 : 30000;
        });
        // The clock starts after the application is up, so that only the three look-ups count
        // towards the limit below.
        QElapsedTimer clock;
        clock.start();
        QTEST(t.app->bridge->get_latest_apk_version(), "latest_sa");
        QTEST(t.app->bridge->get_latest_firmware_version(), "latest_firmware");
        // This asks for the same listing as the first look-up but keeps every version. In the
        // stalled row the three waits add up to about 0.9 s, far below the 5 s allowed.
        QTEST(t.app->bridge->get_all_apk_versions(), "all_sa");
        // Three requests with a 0.3 s limit each: a stalled site must not hold them much longer.
        if (mode == "stall")
            QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // The server is shared, so the request log may begin with requests of earlier rows; the
        // last entry is the one this row has just caused.
        QCOMPARE(server.requests().last().headers.value("user-agent"),
                 QByteArray("Mozilla/5.0 (Windows NT 10.0; Win64; x64)"));
        QVERIFY(t.log_messages().isEmpty()); // nothing is reported
    }

    void lookups_over_https()
    {
        TestHttpServer https(TestHttpServer::Scheme::Https);
        QVERIFY2(https.ok(), qPrintable(https.error()));
        https.set_file(NORMAL_PATH, listing({"brenvolauncherv1.2.3.apk", "brenvolauncherv1.10.0.apk"}));
        // Both rounds use the same server and the same page. The only difference is whether its CA
        // file is handed to the application, so a differing result can only come from the
        // certificate check.
        for (bool trusted : {true, false}) {
            TestApp t;
            t.start([&](Settings& s, Timings&) {
                s = t.settings(https.base_url());
                if (trusted)
                    s.extra_ca_files = {https.ca_file()};
            });
            // A refused certificate ends like any other failed look-up: an unset version and an
            // empty list, not an error to the caller.
            QCOMPARE(t.app->bridge->get_latest_normal_apk_version(), trusted ? OptText("1.10.0") : OptText());
            QCOMPARE(t.app->bridge->get_all_normal_apk_versions(),
                     trusted ? QStringList({"1.10.0", "1.2.3"}) : QStringList());
        }
    }

    // ---- start-up ---------------------------------------------------------------------------

    void start_up_names()
    {
        // 2.0.1 is also the fallback version, so the listing holds a newer one as well; only a
        // page that was really read can give 2.3.4.
        server.set_file(FIRMWARE_PATH, listing({"brenvo_coinslot_wifi_v2.0.1.bin", "brenvo_coinslot_wifi_v2.3.4.bin"}));
        server.set_file(SA_PATH, listing({"superadminmainv4.9.3.apk", "superadminmainv4.10.0.apk"}));
        server.set_file(NORMAL_PATH, listing({"brenvolauncherv1.5.0.apk", "superadminmain.apk"}));
        Settings s;
        s.product_site_url = server.base_url();
        Timings tm;
        tm.listing_timeout_ms = 30000; // generous: only a slow machine, never a stall, is met here
        // Earlier tests have already left requests in the shared server's log. Remembering its
        // length lets the check below look at this call alone.
        const int first_request = server.requests().size();
        const ReleaseNames n = discover_release_names(s, tm);

        const QString site = server.base_url();
        QCOMPARE(n.latest_firmware_version, QString("2.3.4"));
        QCOMPARE(n.firmware_filename, QString("brenvo_coinslot_wifi_v2.3.4.bin"));
        QCOMPARE(n.firmware_url, site + "/programs/firmware/brenvo_coinslot_wifi_v2.3.4.bin");
        QCOMPARE(n.latest_apk_version, OptText("4.10.0"));
        QCOMPARE(n.apk_filename, QString("superadminmainv4.10.0.apk"));
        // With a version known, the APK is taken from the version4 folder, the same one the
        // listing came from. The name without a version lives one folder higher, as the test
        // without a network shows.
        QCOMPARE(n.apk_url, site + "/programs/launcher/deviceowner/version4/superadminmainv4.10.0.apk");
        QCOMPARE(n.latest_normal_apk_version, OptText("1.5.0"));
        QCOMPARE(n.normal_apk_filename, QString("brenvolauncherv1.5.0.apk"));
        QCOMPARE(n.normal_apk_url, site + "/programs/launcher/brenvolauncherv1.5.0.apk");

        // One request each (they run at the same time, so in any order).
        QList<QByteArray> paths;
        for (const auto& r : server.requests().mid(first_request))
            paths << r.path;
        // Sorting makes the order of arrival irrelevant. "firmware" sorts before "launcher", and
        // the shorter launcher path before the longer one it begins.
        std::sort(paths.begin(), paths.end());
        QCOMPARE(paths, (QList<QByteArray>{FIRMWARE_PATH, NORMAL_PATH, SA_PATH}));
    }

    void start_up_names_asked_at_the_same_time()
    {
        // Each listing is answered only once all three requests have arrived: asked one after
        // the other, the first would wait out its time-out and fall back.
        TestHttpServer barrier;
        // This test needs a server of its own: it counts requests to release the answers, and the
        // shared server has already seen some.
        auto held = [](const QStringList& files) {
            TestHttpServer::Reply r;
            r.body = listing(files);
            // The count equals the number of listings asked for at start-up. If a fourth listing
            // is added or one is dropped, this number and the size check at the end have to change
            // with it.
            r.after_requests = 3;
            return r;
        };
        barrier.set(FIRMWARE_PATH, held({"brenvo_coinslot_wifi_v2.3.4.bin"}));
        barrier.set(SA_PATH, held({"superadminmainv4.10.0.apk"}));
        barrier.set(NORMAL_PATH, held({"brenvolauncherv1.5.0.apk"}));
        Settings s;
        s.product_site_url = barrier.base_url();
        Timings tm;
        tm.listing_timeout_ms = 10000;
        const ReleaseNames n = discover_release_names(s, tm);
        // 2.3.4 rather than the fallback 2.0.1 proves that the firmware answer came before its
        // time-out, which it can only do once the other two requests are under way.
        QCOMPARE(n.latest_firmware_version, QString("2.3.4"));
        QCOMPARE(n.latest_apk_version, OptText("4.10.0"));
        QCOMPARE(n.latest_normal_apk_version, OptText("1.5.0"));
        QCOMPARE(barrier.requests().size(), 3);
    }

    void start_up_names_without_network()
    {
        Settings s;
        // Nothing listens on this port, so the connection fails without waiting for a stalled
        // server and the default time-outs can stay.
        s.product_site_url = TestHttpServer::closed_port_url();
        const ReleaseNames n = discover_release_names(s, Timings{});
        const QString site = s.product_site_url;
        QCOMPARE(n.latest_firmware_version, QString("2.0.1"));
        QCOMPARE(n.firmware_filename, QString("brenvo_coinslot_wifi_v2.0.1.bin"));
        QCOMPARE(n.firmware_url, site + "/programs/firmware/brenvo_coinslot_wifi_v2.0.1.bin");
        QCOMPARE(n.latest_apk_version, OptText());
        QCOMPARE(n.apk_filename, QString("superadminmain.apk"));
        // The fallback name has no version in it and sits directly under deviceowner, not in
        // version4. The folder and the file name have to change together.
        QCOMPARE(n.apk_url, site + "/programs/launcher/deviceowner/superadminmain.apk");
        QCOMPARE(n.latest_normal_apk_version, OptText());
        QCOMPARE(n.normal_apk_filename, QString("brenvolauncher.apk"));
        QCOMPARE(n.normal_apk_url, site + "/programs/launcher/brenvolauncher.apk");
    }

    // ---- the version menus ------------------------------------------------------------------

    void background_fetch_fills_the_menus()
    {
        // The files are listed out of order on purpose: the menu has to come out as 4.10.0, 4.9.3,
        // 4.2.0, which is neither the page order nor the text order.
        server.set_file(SA_PATH, listing({"superadminmainv4.9.3.apk", "superadminmainv4.10.0.apk", "superadminmainv4.2.0.apk"}));
        server.set_file(NORMAL_PATH, listing({"readme.txt"}));
        TestApp t;
        t.start([&](Settings& s, Timings&) { s = t.settings(server.base_url()); });
        // What the Setup page shows before the lists arrive.
        QComboBox sa_menu, normal_menu;
        QLabel sa_loading("Loading versions..."), normal_loading("Loading versions...");
        sa_menu.addItem("v4.9.3");
        normal_menu.addItem("Latest");
        // The page holds plain pointers to its widgets, so the test can put its own in their
        // place. They have to be set before the fetch starts, because filling the menus goes
        // through these fields.
        t.app->setup->sa_version_menu = &sa_menu;
        t.app->setup->normal_version_menu = &normal_menu;
        t.app->setup->sa_version_loading = &sa_loading;
        t.app->setup->normal_version_loading = &normal_loading;
        // This value differs from the newest version, so the check below can tell that filling the
        // menu replaces an earlier choice.
        t.app->setup->selected_sa_version = "v4.9.3"; // chosen by the operator meanwhile
        t.app->setup->selected_normal_version = "Latest";
        // The spy has to be connected before the task starts, otherwise the signal could be
        // missed.
        QSignalSpy populated(t.app, &BrenvoManager::version_menus_populated);

        // The fetch runs on a worker task, as in the program, while wait() keeps this thread's
        // event loop turning so that the result can be delivered to the widgets.
        t.app->run_task([&] { t.app->bridge->_fetch_all_versions(); });
        QVERIFY(populated.wait(10000));

        // The stored lists hold bare version numbers. The leading "v" is added only for the menu
        // entries and the selected value.
        QCOMPARE(t.app->sa_versions.get(), (QStringList{"4.10.0", "4.9.3", "4.2.0"}));
        QCOMPARE(t.app->normal_versions.get(), QStringList());
        QStringList entries;
        for (int i = 0; i < sa_menu.count(); ++i)
            entries << sa_menu.itemText(i);
        QCOMPARE(entries, (QStringList{"v4.10.0", "v4.9.3", "v4.2.0"}));
        QCOMPARE(sa_menu.currentText(), QString("v4.10.0"));
        QCOMPARE(t.app->setup->selected_sa_version, QString("v4.10.0"));
        // An empty list keeps the start-up entry; both loading labels are cleared.
        QCOMPARE(normal_menu.count(), 1);
        QCOMPARE(normal_menu.currentText(), QString("Latest"));
        QCOMPARE(t.app->setup->selected_normal_version, QString("Latest"));
        QCOMPARE(sa_loading.text(), QString());
        QCOMPARE(normal_loading.text(), QString());
    }

    void menus_not_built_yet()
    {
        TestApp t;
        t.start();
        // The lists are passed newest first, and the first entry of each becomes the selection.
        // This has to work without any menu widget, so that a later page build finds the right
        // values.
        t.app->setup->_populate_version_menus({"1.0.0"}, {"2.1.0", "2.0.0"});
        QCOMPARE(t.app->setup->selected_sa_version, QString("v1.0.0"));
        QCOMPARE(t.app->setup->selected_normal_version, QString("v2.1.0"));
    }
};

QTEST_MAIN(TestReleaseCatalog)
#include "test_release_catalog.moc"
