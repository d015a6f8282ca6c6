// The main window frame: start-up, page buttons, log and progress from any thread.
#include "app/nav_button.h"
#include "app/palette.h"
#include "support/fake_tool.h"
#include "support/test_app.h"

#include <QAccessible>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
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
        QCOMPARE(t.app->device_mode.get(), QString("unknown"));
        QStringList pages;
        for (NavButton* b : t.app->tab_buttons)
            pages << b->page();
        QCOMPARE(pages, (QStringList{"Setup", "Apps", "Permissions", "Security", "Coinbox", "About"}));
        QCOMPARE(t.app->tab_frames.size(), 6);
        QVERIFY(!t.app->progress_frame->isVisible());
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
        coin->setFocus();
        QTest::keyClick(coin, Qt::Key_Space);
        QCOMPARE(t.app->current_tab, QString("Coinbox"));
        QVERIFY(coin->styleSheet().contains("border-bottom")); // focus mark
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

    void log_window_replays_with_colours()
    {
        TestApp t;
        t.start();
        t.app->log("one\ntwo lines", LogLevel::Warning);
        t.app->log("$ adb devices", LogLevel::Command);
        QVERIFY(TestApp::wait_for([&] { return t.app->status_label->text() == "$ adb devices"; }));
        t.app->show_log_window();
        QTextEdit* text = t.app->_log_text;
        QCOMPARE(text->toPlainText(), QString("one\ntwo lines\n$ adb devices\n"));
        QVERIFY(text->isReadOnly());
        QTextCursor c(text->document());
        c.setPosition(1);
        QCOMPARE(c.charFormat().foreground().color(), QColor("#ff9800"));
        c.setPosition(text->toPlainText().indexOf("$ adb") + 1);
        QCOMPARE(c.charFormat().foreground().color(), QColor("#64b5f6"));
        QCOMPARE(text->parentWidget()->windowTitle(), QString("Log"));

        // A closed window does not stop the log.
        text->parentWidget()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        t.app->log("after close");
        QVERIFY(TestApp::wait_for([&] { return t.app->status_label->text() == "after close"; }));
    }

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
        auto* tall = new QWidget(content);
        tall->setMinimumHeight(3000);
        content->layout()->addWidget(tall);
        QVERIFY(TestApp::wait_for([&] { return area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn; }, 2000));
        delete tall;
        QVERIFY(TestApp::wait_for([&] { return area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff; }, 2000));
    }
};

QTEST_MAIN(TestFrame)
#include "test_frame.moc"
