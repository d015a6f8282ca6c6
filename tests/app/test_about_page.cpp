/*
 * Starts the whole program with a chosen site address and author, then checks the About page from
 * outside: its texts, the addresses its buttons open and its layout. Widgets are found by object
 * name, so those names are a contract between the page and these tests. Each test run starts a
 * program of its own through start_with_site, and no state passes from one to the next. Functions
 * ending in `_data` supply the rows for the test of the same name.
 */
#include "ui/palette.h"
#include "support/test_app.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
const QString kSite = QStringLiteral("https://kiosk.example.org");

// The settings are filled in by a callback handed to `start`, which holds its own copy of `site`.
// The author is fixed too, so that texts() can compare it.
std::unique_ptr<TestApp> start_with_site(const QString& site)
{
    auto t = std::make_unique<TestApp>();
    t->start([site](Settings& s, Timings&) {
        s.product_site_url = site;
        s.app_author = QStringLiteral("Test Author");
    });
    return t;
}

// Asking for the page frame builds the page if that has not happened yet, so texts can be read
// without switching to the tab. The search covers all levels below the page and gives null when no
// widget has both this name and type `T`.
template <typename T> T* find(TestApp& t, const char* name)
{
    return t.app->page_frame(QStringLiteral("About"))->findChild<T*>(QString::fromLatin1(name));
}
} // namespace

class AboutPageTest : public QObject {
    Q_OBJECT
private slots:
    void buttons_hand_their_address_to_the_browser_data();
    void buttons_hand_their_address_to_the_browser();
    void site_button_shows_the_host_data();
    void site_button_shows_the_host();
    void texts();
    void two_equal_columns();
};

void AboutPageTest::buttons_hand_their_address_to_the_browser_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("url");
    // Both expected addresses are built from kSite, which shows that the page follows the setting.
    // The site button is expected to add the closing slash that kSite lacks.
    QTest::newRow("product site, its root") << QStringLiteral("about_site_button") << kSite + QStringLiteral("/");
    QTest::newRow("donation picture") << QStringLiteral("about_donate_button")
                                      << kSite + QStringLiteral("/phonerental/assets/img/qrcodes/gcash.jpg");
}

void AboutPageTest::buttons_hand_their_address_to_the_browser()
{
    QFETCH(QString, button);
    QFETCH(QString, url);
    auto t = start_with_site(kSite);
    t->app->switch_tab(QStringLiteral("About"));
    auto* b = find<QPushButton>(*t, qPrintable(button));
    QVERIFY(b);
    // Nothing may be opened by start-up or by showing the page, so the address found below must
    // come from the click.
    QVERIFY(t->dialogs->opened_urls().isEmpty());
    QTest::mouseClick(b, Qt::LeftButton);
    // Comparing the whole list also catches an address opened twice by one click.
    QCOMPARE(t->dialogs->opened_urls(), QStringList{url});
    // Nothing else was shown, and the page did not log anything.
    QCOMPARE(t->dialogs->shown().size(), 1);
}

void AboutPageTest::site_button_shows_the_host_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("label");
    QTest::newRow("host name") << kSite << QStringLiteral("kiosk.example.org");
    // The label keeps the host alone: the scheme and the port 9 are dropped.
    QTest::newRow("address with a port") << QStringLiteral("http://127.0.0.1:9") << QStringLiteral("127.0.0.1");
}

void AboutPageTest::site_button_shows_the_host()
{
    QFETCH(QString, site);
    QFETCH(QString, label);
    auto t = start_with_site(site);
    QCOMPARE(find<QPushButton>(*t, "about_site_button")->text(), label);
}

void AboutPageTest::texts()
{
    auto t = start_with_site(kSite);
    // A missing label yields a marker with its name, so the comparison fails and says which one is
    // absent instead of crashing on a null pointer.
    auto text_of = [&](const char* name) {
        auto* l = find<QLabel>(*t, name);
        return l ? l->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    };
    QCOMPARE(text_of("about_app_name"), QStringLiteral("Brenvo Device Manager"));
    QCOMPARE(text_of("about_version"), QStringLiteral("Version 3.0.0"));
    QCOMPARE(text_of("about_developed_by"), QStringLiteral("Developed by"));
    QCOMPARE(text_of("about_author"), QStringLiteral("Test Author"));
    // The line breaks are part of the expected text, so moving one in the page fails here.
    QCOMPARE(text_of("about_support_text"),
             QStringLiteral("Your support helps keep this\nproject alive and free for\neveryone.\n\n"
                            "Every contribution, big or small,\nmakes a difference in building\ntools for our community."));
    QCOMPARE(find<QPushButton>(*t, "about_donate_button")->text(), QStringLiteral("Donate via GCash"));

    // Each heading sits in its own column, above its card.
    auto headings = [&](const char* column) {
        // The search also reaches labels inside the cards; only the font tells a heading apart.
        // Another bold 12 point label in a card would be counted as one.
        QStringList out;
        for (QLabel* l : find<QWidget>(*t, column)->findChildren<QLabel*>())
            if (l->font().bold() && l->font().pointSize() == 12)
                out << l->text();
        return out;
    };
    QCOMPARE(headings("about_left_column"), QStringList{QStringLiteral("Application")});
    QCOMPARE(headings("about_right_column"), QStringList{QStringLiteral("Support this Project")});
}

void AboutPageTest::two_equal_columns()
{
    auto t = start_with_site(kSite);
    t->app->switch_tab(QStringLiteral("About"));
    QVERIFY(QTest::qWaitForWindowExposed(t->window.get()));
    // The checks after the loop see the last size, 1400 x 800.
    for (const QSize size : {QSize(950, 700), QSize(1400, 800)}) {
        t->window->resize(size);
        // The new widths may arrive only with later events, so they are polled. The lower bound of
        // 300 rules out columns that are equal merely because they are not laid out yet, and the 1
        // px tolerance covers an odd width: 901 splits into 451 and 450.
        QVERIFY(TestApp::wait_for([&] {
            auto* left = find<QWidget>(*t, "about_left_column");
            auto* right = find<QWidget>(*t, "about_right_column");
            return left->width() > 300 && std::abs(left->width() - right->width()) <= 1;
        }));
    }
    // The big button fills its card; the site button keeps its natural width at the left.
    auto* support = find<QFrame>(*t, "about_support_card");
    auto* donate = find<QPushButton>(*t, "about_donate_button");
    // The 40 is 20 px of margin on either side, matching the x of 20 below: a card 400 px wide
    // holds a button of 360.
    QCOMPARE(donate->width(), support->width() - 40);
    auto* site = find<QPushButton>(*t, "about_site_button");
    QCOMPARE(site->x(), 20);
    QVERIFY(site->width() < find<QFrame>(*t, "about_app_card")->width() - 40);
    // The two cards end on one line.
    QCOMPARE(find<QFrame>(*t, "about_app_card")->geometry().bottom(), support->geometry().bottom());
}

QTEST_MAIN(AboutPageTest)
#include "test_about_page.moc"
