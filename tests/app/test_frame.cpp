// The main window frame: start-up, page buttons, log and progress from any thread.
#include "app/nav_button.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"
#include "coinbox/coinbox_page.h"
#include "security/security_page.h"
#include "setup/setup_page.h"
#include "support/accessible_text.h"
#include "support/fake_tool.h"
#include "support/test_app.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <thread>

namespace {
NavButton* nav(BrenvoManager* app, const QString& page)
{
    for (NavButton* b : app->tab_buttons)
        if (b->page() == page)
            return b;
    return nullptr;
}
} // namespace

class TestFrame : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { restore_path(); }

    void construction()
    {
        TestApp t;
        t.start();
        QCOMPARE(t.window->windowTitle(), QString("Brenvo Device Manager"));
        QCOMPARE(t.window->minimumSize(), QSize(850, 600));
        QVERIFY(QDir(t.app->backups_dir).exists());
        QVERIFY(QDir(t.app->icons_dir).exists());
        QCOMPARE(t.app->backups_dir, QDir(t.dir.path()).filePath("backups"));
        QCOMPARE(t.app->tools_dir, QDir(t.dir.path()).filePath("platform-tools"));
        QCOMPARE(t.app->firmware_path, QDir(t.dir.path()).filePath("brenvo_coinslot_wifi_v2.0.1.bin"));
        QCOMPARE(t.app->status_label->text(), QString("Starting..."));
        QCOMPARE(t.app->device_indicator->text(), QString("\u25CF No Device"));
        QCOMPARE(t.app->current_tab, QString("Setup"));
        QVERIFY(!t.app->session()); // no phone, so no mode either
        QStringList pages;
        for (NavButton* b : t.app->tab_buttons)
            pages << b->page();
        QCOMPARE(pages, (QStringList{"Setup", "Apps", "Permissions", "Security", "Coinbox", "About"}));
        QVERIFY(!t.app->progress_frame->isVisible());
    }

    // The page shown first is built before the window's first frame, the other five after it in
    // the navigation bar's order; one reached before then is built on the spot.
    void pages_built_after_the_first_frame()
    {
        TestApp t;
        t.start(); // shown, no event handled yet
        QCOMPARE(t.app->tab_frames.keys(), QStringList{"Setup"});
        QCOMPARE(t.app->content_area->currentWidget(), t.app->tab_frames.value("Setup"));

        QVERIFY(t.app->security->sa_status_label); // a reach-in builds the page
        QVERIFY(t.app->page_frame("About"));
        QCOMPARE(t.app->tab_frames.size(), 3);
        // A worker task gets the page as it is: widgets are made on the UI thread only.
        std::thread([&] { (void)t.app->coinbox->get_esptool_path(); }).join();
        QVERIFY(!t.app->coinbox.is_built());

        QVERIFY(TestApp::wait_for([&] { return t.app->tab_frames.size() == 6; }));
        QStringList order;
        for (int i = 0; i < t.app->content_area->count(); ++i)
            order << t.app->content_area->widget(i)->objectName();
        QCOMPARE(order, (QStringList{"page_Setup", "page_Security", "page_About", "page_Apps", "page_Permissions",
                                     "page_Coinbox"}));
        // Built in the background, shown only when asked for.
        QCOMPARE(t.app->current_tab, QString("Setup"));
        QCOMPARE(t.app->content_area->currentWidget(), t.app->tab_frames.value("Setup"));
        QVERIFY(!t.app->page_frame("Coinbox")->isVisible());
    }

    void first_three_log_lines_data()
    {
        QTest::addColumn<bool>("with_bridge");
        QTest::addColumn<QString>("third");
        QTest::newRow("bridge found") << true << "Ready";
        QTest::newRow("no bridge") << false << "ADB not found - downloading automatically...";
    }
    void first_three_log_lines()
    {
        QFETCH(bool, with_bridge);
        QTemporaryDir bin;
        if (with_bridge)
            write_script(bin.path(), "adb", "exit 0");
        set_path(bin.path(), true);
        TestApp t;
        t.start();
        t.app->initial_setup();
        const QStringList lines = t.log_messages();
        QVERIFY(lines.size() >= 3);
        QCOMPARE(lines.mid(0, 2), (QStringList{"Brenvo Device Manager v3.0.0", "Platform: Linux"}));
        QTEST(lines[2], "third");
        QCOMPARE(t.app->adb_ready.load(), with_bridge);
    }

    void page_buttons_switch_and_colour()
    {
        TestApp t;
        t.start();
        NavButton* setup = nav(t.app, "Setup");
        NavButton* apps = nav(t.app, "Apps");
        QCOMPARE(setup->block_color(), QString(NAV_TAB_ACTIVE));
        QCOMPARE(apps->block_color(), QString(NAV_TAB_INACTIVE));

        // Hover: only a page that is not shown lights up.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(apps, &enter);
        QCOMPARE(apps->block_color(), QString(NAV_TAB_HOVER));
        QCoreApplication::sendEvent(setup, &enter);
        QCOMPARE(setup->block_color(), QString(NAV_TAB_ACTIVE));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(apps, &leave);
        QCOMPARE(apps->block_color(), QString(NAV_TAB_INACTIVE));

        QTest::mouseClick(apps, Qt::LeftButton);
        QCOMPARE(t.app->current_tab, QString("Apps"));
        QCOMPARE(t.app->content_area->currentWidget(), t.app->tab_frames.value("Apps"));
        QCOMPARE(apps->block_color(), QString(NAV_TAB_ACTIVE));
        QCOMPARE(setup->block_color(), QString(NAV_TAB_INACTIVE));
        QVERIFY(apps->styleSheet().contains(QString("color: %1").arg(NAV_TEXT_ACTIVE)));
    }

    void page_buttons_work_from_the_keyboard()
    {
        TestApp t;
        t.start();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        NavButton* about = nav(t.app, "About");
        QCOMPARE(about->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
        QCOMPARE(about->accessibleName(), QString("About"));
        about->setFocus();
        QTest::keyClick(about, Qt::Key_Return);
        QCOMPARE(t.app->current_tab, QString("About"));
        NavButton* coin = nav(t.app, "Coinbox");
        coin->setFocus(Qt::TabFocusReason);
        QTest::keyClick(coin, Qt::Key_Space);
        QCOMPARE(t.app->current_tab, QString("Coinbox"));
        QVERIFY(coin->styleSheet().contains("border-bottom")); // focus mark
    }

    // Tab and Backtab bring the focus mark; a click gives focus with the plain look, also to a
    // button that had the mark. Page buttons draw an underline, kit buttons a 2 px border.
    void focus_mark_only_from_the_keyboard()
    {
        TestApp t;
        t.start();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        t.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(t.window.get()));

        NavButton* apps = nav(t.app, "Apps");
        QTest::mouseClick(apps, Qt::LeftButton);
        QVERIFY(apps->hasFocus());
        QVERIFY(!apps->focus_mark_shown());
        QVERIFY(!apps->styleSheet().contains("border-bottom"));
        QTest::keyClick(apps, Qt::Key_Tab);
        auto* next = qobject_cast<NavButton*>(QApplication::focusWidget());
        QVERIFY(next && next != apps);
        QVERIFY(next->focus_mark_shown());
        QVERIFY(next->styleSheet().contains("border-bottom"));
        QTest::keyClick(next, Qt::Key_Backtab);
        QVERIFY(apps->hasFocus());
        QVERIFY(apps->focus_mark_shown());
        QVERIFY(!next->styleSheet().contains("border-bottom"));
        QTest::mouseClick(apps, Qt::LeftButton);
        QVERIFY(!apps->focus_mark_shown());
        QVERIFY(!apps->styleSheet().contains("border-bottom"));

        // Kit buttons: the mark is read off the drawn button, at the middle of its left edge.
        QWidget* content = t.app->create_scrollable_tab("Extra").second;
        t.app->switch_tab("Extra");
        auto* first = qobject_cast<KitButton*>(t.app->kit->_action_btn(content, "First", {}));
        auto* second = qobject_cast<KitButton*>(t.app->kit->_big_btn(content, "Second", {}));
        QVERIFY(first && second);
        content->layout()->addWidget(first);
        content->layout()->addWidget(second);
        QVERIFY(TestApp::wait_for([&] { return second->isVisible() && second->width() > 20; }));
        auto edge = [](QPushButton* b) {
            const QImage img = b->grab().toImage();
            return img.pixelColor(0, img.height() / 2);
        };
        const QColor plain = edge(second);
        QTest::mouseClick(first, Qt::LeftButton);
        QVERIFY(first->hasFocus());
        QVERIFY(!first->focus_mark_shown());
        QTest::keyClick(first, Qt::Key_Tab);
        QVERIFY(second->hasFocus());
        QVERIFY(second->focus_mark_shown());
        QCOMPARE(edge(second), QColor(ACCENT_HOVER));
        QTest::mouseClick(second, Qt::LeftButton);
        QVERIFY(second->hasFocus());
        QVERIFY(!second->focus_mark_shown());
        QCOMPARE(edge(second), plain);
    }

    // Screen readers meet the page buttons as page tabs, the shown page selected, and can press them.
    void page_buttons_for_screen_readers()
    {
        TestApp t;
        t.start();
        QAccessibleInterface* setup = QAccessible::queryAccessibleInterface(nav(t.app, "Setup"));
        QAccessibleInterface* apps = QAccessible::queryAccessibleInterface(nav(t.app, "Apps"));
        QVERIFY(setup && apps);
        // Every page button alike, the first one made ("Setup") too.
        for (NavButton* b : t.app->tab_buttons)
            QCOMPARE(QAccessible::queryAccessibleInterface(b)->role(), QAccessible::PageTab);
        QCOMPARE(apps->text(QAccessible::Name), QString("Apps"));
        QVERIFY(apps->state().selectable && apps->state().focusable);
        QVERIFY(setup->state().selected);
        QVERIFY(!apps->state().selected);
        QAccessibleActionInterface* press = apps->actionInterface();
        QVERIFY(press);
        QVERIFY(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(t.app->current_tab, QString("Apps"));
        QVERIFY(apps->state().selected);
        QVERIFY(!setup->state().selected);
    }

    void log_and_progress_keep_call_order_across_threads()
    {
        TestApp t;
        t.start();
        t.app->show_log_window();
        QVERIFY(t.app->_log_text);
        QPointer<QTextEdit> first = t.app->_log_text;
        constexpr int kThreads = 4, kEach = 150;
        std::vector<std::thread> threads;
        for (int n = 0; n < kThreads; ++n)
            threads.emplace_back([&, n] {
                for (int i = 0; i < kEach; ++i) {
                    t.app->log(QString("t%1 m%2").arg(n).arg(i), i % 2 ? LogLevel::Success : LogLevel::Info);
                    t.app->update_progress(i);
                }
            });
        // A second window opened while the threads write gets every entry exactly once.
        QTest::qWait(5);
        t.app->show_log_window();
        QPointer<QTextEdit> second = t.app->_log_text;
        QVERIFY(second != first);
        for (auto& th : threads)
            th.join();
        QVERIFY(TestApp::wait_for([&] { return t.app->status_label->text().startsWith("t"); }));
        QCoreApplication::processEvents();
        QTest::qWait(50);

        QStringList entries = t.log_messages();
        QCOMPARE(entries.size(), kThreads * kEach);
        // Each thread's own messages stay in the order it made them.
        for (int n = 0; n < kThreads; ++n) {
            int last = -1;
            for (const QString& e : entries)
                if (e.startsWith(QString("t%1 ").arg(n))) {
                    const int i = e.mid(e.indexOf('m') + 1).toInt();
                    QCOMPARE(i, last + 1);
                    last = i;
                }
        }
        QStringList shown = second->toPlainText().split('\n', Qt::SkipEmptyParts);
        QCOMPARE(shown, entries);
        QCOMPARE(t.app->status_label->text(), entries.last());
        QCOMPARE(t.app->progress_percent->text(), QString("%1%").arg(kEach - 1));
    }

    void progress_row()
    {
        TestApp t;
        t.start();
        t.app->log("Broken", LogLevel::Error);
        t.app->show_progress("Downloading...");
        t.app->update_progress(99.9);
        QVERIFY(TestApp::wait_for([&] { return t.app->progress_percent->text() == "99%"; }));
        QVERIFY(t.app->progress_frame->isVisible());
        QCOMPARE(t.app->status_label->text(), QString("Downloading..."));
        QVERIFY(t.app->status_label->styleSheet().contains(ERROR_COLOR)); // only the text changed
        t.app->update_progress(100);
        QVERIFY(TestApp::wait_for([&] { return t.app->progress_percent->text() == "100%"; }));
        QCOMPARE(t.app->progress_bar->value(), t.app->progress_bar->maximum());
        t.app->show_progress();
        QVERIFY(TestApp::wait_for([&] { return t.app->progress_percent->text() == "0%"; }));
        QCOMPARE(t.app->status_label->text(), QString("Working..."));
        t.app->hide_progress();
        QVERIFY(TestApp::wait_for([&] { return !t.app->progress_frame->isVisible(); }));
    }

    // Tab from "View Log" reaches "Provision several phones..." through stops a screen reader
    // can name, and "Enable Superadmin" and the other page texts are not cut.
    void focus_stops_have_names_and_texts_fit()
    {
        TestApp t;
        t.start();
        t.app->setup->show_rack_entry(true);
        QTest::qWait(50);
        QStringList unnamed;
        QWidget* w = t.app->view_log_button;
        for (int steps = 0; steps < 200 && w != t.app->setup->rack_button; ++steps) {
            w = w->nextInFocusChain();
            if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(t.app->root) || !w->isEnabled())
                continue;
            if (accessible_name(w).isEmpty())
                unnamed << QString::fromLatin1(w->metaObject()->className()) + " " + w->objectName();
        }
        QCOMPARE(w, static_cast<QWidget*>(t.app->setup->rack_button));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));

        // A phone whose mode is not known gets the widest commands grid (five cells in a row).
        use_phone(*t.app, "SIM0001");
        t.app->setup->_apply_setup_install_state();
        QVERIFY(TestApp::wait_for([&] { return t.app->setup->adv_grid->isVisibleTo(t.app->root); }));
        QTest::qWait(100);
        const QList<QLabel*> captions = t.app->setup->adv_grid->findChildren<QLabel*>("grid_caption");
        QCOMPARE(captions.size(), 5);
        for (QLabel* caption : captions)
            QVERIFY2(caption->width() >= caption->sizeHint().width(),
                     qPrintable(QString("%1: %2 < %3").arg(caption->text()).arg(caption->width()).arg(caption->sizeHint().width())));
    }

    void log_window_replays_with_colours()
    {
        TestApp t;
        t.start();
        t.app->log("one\ntwo lines", LogLevel::Warning);
        t.app->log("$ adb devices", LogLevel::Command);
        // The command line goes to the log only: the status bar keeps the message before it.
        QVERIFY(TestApp::wait_for([&] { return t.app->status_label->text() == "one\ntwo lines"; }));
        t.app->show_log_window();
        QTextEdit* text = t.app->_log_text;
        QVERIFY(TestApp::wait_for([&] { return text->toPlainText() == "one\ntwo lines\n$ adb devices\n"; }));
        QCOMPARE(t.app->status_label->text(), QString("one\ntwo lines"));
        QVERIFY(text->isReadOnly());
        QTextCursor c(text->document());
        c.setPosition(1);
        QCOMPARE(c.charFormat().foreground().color(), QColor("#ff9800"));
        c.setPosition(text->toPlainText().indexOf("$ adb") + 1);
        QCOMPARE(c.charFormat().foreground().color(), QColor("#64b5f6"));
        QCOMPARE(text->parentWidget()->windowTitle(), QString("Log"));
        auto* copy = text->parentWidget()->findChild<QPushButton*>("copy_log_button");
        QVERIFY(copy);
        copy->click();
        QCOMPARE(copy->text(), QString("Log copied"));
        QVERIFY(TestApp::wait_for([&] { return copy->text() == "Copy"; }));

        // A closed window does not stop the log.
        text->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        t.app->log("after close");
        QVERIFY(TestApp::wait_for([&] { return t.app->status_label->text() == "after close"; }));
    }

    // The bar comes and goes with the content. A screen reader is shown the same children either
    // way, and a question past their end gets nothing: a reader that counted them with the bar
    // shown asks for the last one after it hid.
    void scroll_bar_only_when_content_is_taller()
    {
        TestApp t;
        t.start();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        auto [page, content] = t.app->create_scrollable_tab("Extra");
        t.app->switch_tab("Extra");
        QScrollArea* area = t.app->_scrollable_tabs.value("Extra");
        QTest::qWait(600);
        QCOMPARE(area->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QAccessibleInterface* reader_view = QAccessible::queryAccessibleInterface(area);
        QVERIFY(reader_view);
        QCOMPARE(reader_view->text(QAccessible::Name), QString("Extra page"));
        const int children = reader_view->childCount();
        QVERIFY(children >= 1);
        auto* tall = new QWidget(content);
        tall->setMinimumHeight(3000);
        content->layout()->addWidget(tall);
        QVERIFY(TestApp::wait_for([&] { return area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }, 2000));
        QCOMPARE(reader_view->childCount(), children);
        delete tall;
        QVERIFY(TestApp::wait_for([&] { return area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff; }, 2000));
        QCOMPARE(reader_view->childCount(), children);
        QVERIFY(!reader_view->child(children));
    }

    // The check asks how tall the content really gets, not how tall it would like to be: content
    // that prefers 16 px more than is visible but can shrink has nothing to scroll.
    void scroll_bar_follows_the_real_content_height_data()
    {
        QTest::addColumn<int>("policy");
        QTest::addColumn<bool>("bar");
        QTest::newRow("prefers 16 px more, can shrink") << int(QSizePolicy::Preferred) << false;
        QTest::newRow("needs 16 px more") << int(QSizePolicy::Fixed) << true;
    }
    void scroll_bar_follows_the_real_content_height()
    {
        QFETCH(int, policy);
        QFETCH(bool, bar);
        TestApp t;
        t.start();
        QVERIFY(QTest::qWaitForWindowExposed(t.window.get()));
        QWidget* content = t.app->create_scrollable_tab("Extra").second;
        t.app->switch_tab("Extra");
        QScrollArea* area = t.app->_scrollable_tabs.value("Extra");
        QVERIFY(TestApp::wait_for([&] { return area->isVisible() && area->viewport()->height() > 100; }));
        const int extra = area->viewport()->height() - content->layout()->totalMinimumSize().height() + 16;
        content->layout()->addItem(new QSpacerItem(10, extra, QSizePolicy::Minimum, QSizePolicy::Policy(policy)));
        t.app->_check_scrollbar(area);
        QCOMPARE(area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn, bar);
        QCoreApplication::processEvents();
        QCOMPARE(area->verticalScrollBar()->maximum() > 0, bar); // what the bar would scroll
    }
};

QTEST_MAIN(TestFrame)
#include "test_frame.moc"
