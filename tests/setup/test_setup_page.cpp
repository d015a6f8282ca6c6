// The Setup page: its start-up face, the right column for every phone state, the grids and
// the phone panel and cards for a connected and a disconnected phone.
#include "ui/palette.h"
#include "device/device_stats.h"
#include "setup/card_bar.h"
#include "setup/phone_canvas.h"
#include "setup/setup_page_probe.h"
#include "support/test_app.h"
#include "app/phone_display.h"
#include "device/device_tracker.h"
#include "ui/widget_kit.h"
#include "setup/setup_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QTest>

namespace {
// Collects the text of every label at any depth below the widget, hidden ones included. Finding a
// text here proves that it exists, not that it can be seen.
QStringList label_texts(QWidget* w)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}

// Gives the widget's top edge in the coordinates of the app's root, so widgets with different
// parents can be compared. The widget must be a descendant of that root, as mapTo requires.
int y_in_window(const BrenvoManager* app, const QWidget* w)
{
    return w->mapTo(app->root, QPoint(0, 0)).y();
}

// Lets the layouts and the scroll check settle as they would on screen.
void settle(BrenvoManager* app)
{
    // The first pass delivers pending layout requests, so the scroll check works with current
    // sizes. The second delivers whatever the check itself has posted.
    QCoreApplication::processEvents();
    app->_check_scrollbar(app->_scrollable_tabs.value("Setup"));
    QCoreApplication::processEvents();
}

// The caption lists are compared whole with the joined captions of a grid, so order counts as much
// as content. This one belongs to a phone in superadmin mode or with an owner.
const QString kDeviceCommands5 = "Close App|Uninstall Brenvo|Enable Superadmin|Reboot Device|Factory Reset";
// The same as the advanced options below with "Enable Superadmin" in front, which makes five cells
// instead of four.
const QString kUnknownCommands = "Enable Superadmin|Set Default Launcher|Disable Launcher|Reboot Device|Factory Reset";
const QString kAdvancedOptions = "Set Default Launcher|Disable Launcher|Reboot Device|Factory Reset";
const QString kEligible = "\u2713 Device eligible for Super Admin mode (no accounts detected)";
const QString kAccounts = "\u26A0 Accounts detected on device - Super Admin not available";
const QString kUnknown = "\u2139 Could not detect device mode - both options available";
} // namespace

// Checks the page by putting the app into a state and reading the widgets back, mostly without
// running the event loop. One app serves all the tests and rows, so state carries over from each
// to the next. Qt runs the slots in the order of declaration, and the first two tests rely on
// that: they look at a page no phone has touched yet. The later ones set the state they need
// through apply_state, use_phone or drop_phone before checking, and a new test should do the same.
class TestSetupPage : public QObject {
    Q_OBJECT
    TestApp t;
    // Borrowed from t, and null until initTestCase has run.
    BrenvoManager* app = nullptr;

private slots:
    // Runs once before all the tests, not once per row, which is why the rows share one page.
    void initTestCase()
    {
        t.start();
        app = t.app;
    }

    // Has to stay the first test, because it applies no state of its own and expects the page just
    // as start left it.
    void start_up_face()
    {
        QVERIFY(shown(app, app->setup->no_device_section));
        QVERIFY(!shown(app, app->setup->install_section));
        QVERIFY(!shown(app, app->setup->configure_section));
        QVERIFY(!shown(app, app->setup->adv_options_container));
        const QStringList texts = label_texts(app->setup->no_device_section);
        QVERIFY(texts.contains("Getting Started"));
        // The title is passed on to QVERIFY2 so that a failure names the missing heading.
        for (const char* title : {"\U0001F4F1  Connect Your Device", "\u26A0  Super Admin Mode", "\u2139  Normal Mode"})
            QVERIFY2(texts.contains(QString::fromUtf8(title)), title);
        // The list lookup matches whole entries only, so this must be the label's complete text.
        // The two literals are joined into one string by the compiler.
        QVERIFY(texts.contains("Normal mode works on any device, even with Google accounts signed in. No factory reset "
                               "needed. Uses accessibility service for device control."));

        PhoneCanvas* c = app->setup->phone_canvas;
        QCOMPARE(c->size(), QSize(260, 520));
        QVERIFY(!c->picture().isNull());
        QCOMPARE(c->text(app->setup->_phone_title_id), "Connect Your\nPhone");
        QCOMPARE(c->text(app->setup->waiting_label_id), "\u23F3 Waiting for device...");
        // An x of 130 is half the canvas width of 260, so the label's anchor sits on the vertical
        // centre line.
        QCOMPARE(c->position(app->setup->waiting_label_id), QPoint(130, 360));
        // The serial and the waiting text can share one spot because they are not shown together:
        // the start face hides the serial and the connected face hides the waiting text.
        QCOMPARE(c->position(app->setup->_phone_serial_id), c->position(app->setup->waiting_label_id));
        for (int id : {app->setup->_phone_title_id, app->setup->_phone_steps_id, app->setup->waiting_label_id})
            QVERIFY(c->is_shown(id));
        for (int id : {app->setup->_phone_connected_icon_id, app->setup->_phone_device_name_id, app->setup->_phone_device_details_id,
                       app->setup->_phone_serial_id, app->setup->_phone_app_version_id})
            QVERIFY(!c->is_shown(id));
    }

    // The menus start with their single entry and the variables follow whatever the menu shows.
    void version_menus()
    {
        // Also depends on running early, while both menus still hold only their initial entry.
        QCOMPARE(app->setup->sa_version_menu->count(), 1);
        QCOMPARE(app->setup->sa_version_menu->currentText(), "Latest");
        QCOMPARE(app->setup->selected_sa_version, "Latest");
        QCOMPARE(app->setup->normal_version_menu->currentText(), "Latest");
        QCOMPARE(app->setup->selected_normal_version, "Latest");
        QCOMPARE(app->setup->sa_version_loading->text(), "Loading versions...");
        QCOMPARE(app->setup->normal_version_loading->text(), "Loading versions...");
        QCOMPARE(app->setup->sa_version_menu->size(), QSize(120, 28));

        // Refilling a cleared combo box makes the first added item current, so the variable must
        // become "v3.2.0" without any explicit selection. This is the path a freshly loaded
        // version list would take.
        app->setup->normal_version_menu->clear();
        app->setup->normal_version_menu->addItems({"v3.2.0", "v3.1.0"});
        QCOMPARE(app->setup->selected_normal_version, "v3.2.0");
        app->setup->normal_version_menu->setCurrentIndex(1);
        QCOMPARE(app->setup->selected_normal_version, "v3.1.0");
        // The other menu's variable must not move, which shows that each menu feeds its own
        // variable.
        QCOMPARE(app->setup->selected_sa_version, "Latest");
    }

    // Each row is one phone state followed by what the column should show. Without the launcher,
    // the mode picks the cards. With it, superadmin mode or an owner leaves the upper area empty,
    // while normal and unknown modes bring the configure section.
    void right_column_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("section"); // getting, install, configure, none
        QTest::addColumn<QString>("cards");   // "SN", "S", "N" while installing
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("commands");
        QTest::addColumn<QString>("configure");
        // The empty columns here are placeholders: heading and commands are not compared while
        // "Getting Started" is up.
        QTest::newRow("no phone") << false << false << "unknown" << false << "getting" << "" << "" << "" << "" << "";
        QTest::newRow("not installed, superadmin") << true << false << "superadmin" << false << "install" << "S"
                                                   << kEligible << "Device Commands" << kDeviceCommands5 << "";
        // Differs from the row above only in the owner flag, which changes the status line and
        // leaves the card and the commands alone.
        QTest::newRow("not installed, owner") << true << false << "superadmin" << true << "install" << "S"
                                              << "\u2713 Super Admin mode active" << "Device Commands"
                                              << kDeviceCommands5 << "";
        QTest::newRow("not installed, normal") << true << false << "normal" << false << "install" << "N" << kAccounts
                                               << "Advanced Options" << kAdvancedOptions << "";
        QTest::newRow("not installed, unknown") << true << false << "unknown" << false << "install" << "SN" << kUnknown
                                                << "Device Commands" << kUnknownCommands << "";
        QTest::newRow("installed, super admin") << true << true << "superadmin" << false << "none" << "" << ""
                                                << "Device Commands" << kDeviceCommands5 << "";
        // The owner flag outranks the mode. The next row has the same mode without an owner and
        // gets the configure section and four commands instead of nothing and five.
        QTest::newRow("installed, owner though mode normal") << true << true << "normal" << true << "none" << "" << ""
                                                             << "Device Commands" << kDeviceCommands5 << "";
        QTest::newRow("installed, normal") << true << true << "normal" << false << "configure" << "" << ""
                                           << "Advanced Options" << kAdvancedOptions
                                           << "Close App|Uninstall Brenvo|Restore Launcher";
        QTest::newRow("installed, unknown") << true << true << "unknown" << false << "configure" << "" << ""
                                            << "Device Commands" << kUnknownCommands
                                            << "Close App|Uninstall Brenvo|Restore Launcher";
    }
    // Checks follow apply_state directly, so the sections, texts and grids must be up to date when
    // it returns.
    void right_column()
    {
        QFETCH(bool, connected);
        QFETCH(bool, installed);
        QFETCH(QString, mode);
        QFETCH(bool, owner);
        QFETCH(QString, section);
        QFETCH(QString, cards);
        QFETCH(QString, status);
        QFETCH(QString, heading);
        QFETCH(QString, commands);
        QFETCH(QString, configure);

        apply_state(app, connected, installed, mode, owner);
        QCOMPARE(shown(app, app->setup->no_device_section), section == "getting");
        QCOMPARE(shown(app, app->setup->install_section), section == "install");
        QCOMPARE(shown(app, app->setup->configure_section), section == "configure");
        // The commands belong to the connection and not to a section: they show for each connected
        // row, even when the upper area is empty.
        QCOMPARE(shown(app, app->setup->adv_options_container), section != "getting");
        if (section == "install") {
            QCOMPARE(shown(app, app->setup->install_superadmin_card), cards.contains('S'));
            QCOMPARE(shown(app, app->setup->install_normal_card), cards.contains('N'));
            QCOMPARE(app->setup->mode_status_label->text(), status);
        }
        // With no section to show, the swap container must give up its height, or a gap would stay
        // above the blocks below it. Activating the layout first makes the size hint reflect this
        // row and not the previous one. One pixel is tolerated.
        if (section == "none") {
            app->setup->setup_swap_container->layout()->activate();
            QVERIFY(app->setup->setup_swap_container->sizeHint().height() <= 1);
        }
        if (section != "getting") {
            QCOMPARE(app->setup->adv_options_label->text(), heading);
            QCOMPARE(grid_captions(app->setup->adv_grid).join('|'), commands);
        }
        if (section == "configure")
            QCOMPARE(grid_captions(app->setup->configure_grid).join('|'), configure);
    }

    // Two columns of equal width in every state; the phone panel keeps its place when
    // "Installation" (with either card or both) takes over from "Getting Started".
    void columns_equal_and_phone_panel_still_data()
    {
        // No column is needed for the connection or the owner: the test connects the phone itself
        // and leaves the owner flag false.
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("mode");
        QTest::newRow("install, both cards") << false << "unknown";
        QTest::newRow("install, super admin card") << false << "superadmin";
        QTest::newRow("install, normal card") << false << "normal";
        QTest::newRow("configure") << true << "normal";
    }
    void columns_equal_and_phone_panel_still()
    {
        QFETCH(bool, installed);
        QFETCH(QString, mode);
        // The columns are reached through the parents of known widgets. The check that both have
        // the same parent guards this, since widths are only worth comparing between siblings.
        // Wrapping the canvas or the swap container in another widget would break it.
        QWidget* left = app->setup->phone_canvas->parentWidget();
        QWidget* right = app->setup->setup_swap_container->parentWidget();
        QCOMPARE(left->parentWidget(), right->parentWidget());
        // Each row starts again from the disconnected page, because the row before it left a phone
        // connected.
        apply_state(app, false, false, "unknown", false);
        settle(app);
        // Rules out two columns that are equal only because they have collapsed or were never laid
        // out.
        QVERIFY(right->width() > 300);
        // An odd total cannot be split evenly: 801 pixels give 400 and 401, hence the tolerance of
        // one.
        QVERIFY2(qAbs(left->width() - right->width()) <= 1,
                 qPrintable(QString("%1 / %2").arg(left->width()).arg(right->width())));
        const int left_width = left->width();
        const QPoint canvas = app->setup->phone_canvas->mapTo(app->root, QPoint(0, 0));

        apply_state(app, true, installed, mode, false);
        settle(app);
        // Unlike the comparison between the columns, this one is exact. The left column may not
        // change by even a pixel when the right one gets new content.
        QCOMPARE(left->width(), left_width);
        QVERIFY(qAbs(left->width() - right->width()) <= 1);
        // Comparing the position within the root also catches a vertical shift, which the widths
        // would not reveal.
        QCOMPARE(app->setup->phone_canvas->mapTo(app->root, QPoint(0, 0)), canvas);
    }

    // The Super Admin card sits right under the mode status line and 5 px above the Normal card.
    void install_cards_5_px_apart()
    {
        // Unknown mode without the launcher is the state that shows both cards at once, so the gap
        // between them can be measured.
        apply_state(app, true, false, "unknown", false);
        settle(app);
        QWidget* sa = app->setup->install_superadmin_card;
        QWidget* normal = app->setup->install_normal_card;
        // Gaps are measured from a bottom edge, top plus height, to the next top. With the Super
        // Admin card at 200 and 150 high, the Normal card must start at 355 and the status line
        // must end at 200.
        const int sa_top = y_in_window(app, sa);
        QCOMPARE(y_in_window(app, normal) - (sa_top + sa->height()), 5);
        QLabel* status = app->setup->mode_status_label;
        QCOMPARE(sa_top - (y_in_window(app, status) + status->height()), 0);
        QCOMPARE(sa->width(), normal->width());
    }

    // Leaving the phone's state behind keeps what the grids and the status line showed.
    void disconnect_keeps_grids_and_status()
    {
        // The disconnected state hides the sections without clearing them. Text read from these
        // widgets therefore says nothing about the present phone unless the widget is also shown.
        apply_state(app, true, false, "normal", false);
        apply_state(app, false, false, "unknown", false);
        QCOMPARE(app->setup->mode_status_label->text(), kAccounts);
        QCOMPARE(grid_captions(app->setup->adv_grid).join('|'), kAdvancedOptions);
    }

    // Five cells down to four: no stale cell, three equal columns a row (five in one row cut the
    // captions) and nothing beyond.
    void grid_shrinks_without_stale_cells()
    {
        // Goes from unknown to normal mode because those two states differ by one command, so the
        // rebuild has to drop a cell.
        apply_state(app, true, false, "unknown", false);
        QCOMPARE(grid_cells(app->setup->adv_grid).size(), 5);
        apply_state(app, true, false, "normal", false);
        QCOMPARE(grid_cells(app->setup->adv_grid).size(), 4);
        auto* lay = qobject_cast<QGridLayout*>(app->setup->adv_grid->layout());
        QCOMPARE(lay->count(), 4);
        // Four cells at three a row put the first three in row 0 and the last in row 1, column 0.
        // Equal stretch gives the columns equal shares of the spare width.
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(lay->columnStretch(c), 1);
            QVERIFY(lay->itemAtPosition(0, c));
        }
        QVERIFY(lay->itemAtPosition(1, 0));
        // Stretch left on a fourth or fifth column would take width from the three real ones even
        // with no cell in it.
        QCOMPARE(lay->columnStretch(3), 0);
        QCOMPARE(lay->columnStretch(4), 0);
        // A widget handed to deleteLater remains a child until its DeferredDelete event is
        // delivered, and processEvents does not do that here. Without this line, the search below
        // could still count captions of discarded cells.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(app->setup->adv_grid->findChildren<QLabel*>(QStringLiteral("grid_caption")).size(), 4);
        // Each cell keeps its two images, and only while it exists.
        QCOMPARE(app->kit->_grid_icons.size(), 4 + 3);
        // These are the 3 in the icon count above. The configure grid keeps its cells, and their
        // images, even while its section is hidden, as it is here with no launcher installed.
        QCOMPARE(grid_cells(app->setup->configure_grid).size(), 3);
    }

    // The Super Admin card is hidden in normal mode and returns while the Normal card is already
    // in place. It must go in above that card, not after it.
    void mode_normal_to_unknown_brings_both_cards_super_admin_on_top()
    {
        apply_state(app, true, false, "normal", false);
        apply_state(app, true, false, "unknown", false);
        QVERIFY(shown(app, app->setup->install_superadmin_card));
        QVERIFY(shown(app, app->setup->install_normal_card));
        // Positions are valid only once the layout has run, so events are processed before the
        // cards are measured.
        QCoreApplication::processEvents();
        QVERIFY(y_in_window(app, app->setup->install_superadmin_card) < y_in_window(app, app->setup->install_normal_card));
    }

    // The commands container goes with the phone and comes back last, below the battery block.
    void commands_return_below_battery_after_reconnect()
    {
        // Connects, disconnects and reconnects, since the order could be lost when the container
        // is put back. The second connection uses unknown mode so that the install cards are up
        // too.
        apply_state(app, true, true, "normal", false);
        apply_state(app, false, false, "unknown", false);
        QVERIFY(!shown(app, app->setup->adv_options_container));
        apply_state(app, true, false, "unknown", false);
        QVERIFY(shown(app, app->setup->adv_options_container));
        QCoreApplication::processEvents();
        QVERIFY(y_in_window(app, app->setup->adv_options_container) > y_in_window(app, app->setup->battery_label));
        // Together with the line above, this fixes the whole order from top to bottom: install
        // cards, battery, commands.
        QVERIFY(y_in_window(app, app->setup->battery_bar) > y_in_window(app, app->setup->install_normal_card));
    }

    // The info column is a flat list of keys and values in turn, which the test folds into a map.
    void connected_face_data()
    {
        QTest::addColumn<QStringList>("info");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("details");
        QTest::addColumn<QString>("version");
        // With no properties at all, the serial stands in for the name and question marks for the
        // Android version and SDK.
        QTest::newRow("before the first read") << QStringList{} << "SER123" << "Android ? (SDK ?)" << "";
        QTest::newRow("read, no launcher")
            << QStringList{"ro.product.model", "Pixel 7", "ro.product.brand", "google", "ro.build.version.release", "14",
                           "ro.build.version.sdk", "34", "brenvo_version", ""}
            << "google Pixel 7" << "Android 14 (SDK 34)" << "";
        // The version name is shown in full, "-normal" included, with only "Brenvo v" put before
        // it.
        QTest::newRow("launcher, whole version name")
            << QStringList{"ro.product.model", "SM-A515F", "ro.product.brand", "samsung", "ro.build.version.release",
                           "10", "ro.build.version.sdk", "29", "brenvo_version", "3.1.0-normal"}
            << "samsung SM-A515F" << "Android 10 (SDK 29)" << "Brenvo v3.1.0-normal";
        // A property that is present but empty differs from a missing one: the details show
        // nothing in its place, not a question mark, which leaves two spaces after "Android". The
        // name falls back to the serial in both cases.
        QTest::newRow("empty properties")
            << QStringList{"ro.product.model", "", "ro.product.brand", "", "ro.build.version.release", "",
                           "ro.build.version.sdk", "", "brenvo_version", ""}
            << "SER123" << "Android  (SDK )" << "";
    }
    void connected_face()
    {
        QFETCH(QStringList, info);
        QFETCH(QString, name);
        QFETCH(QString, details);
        QFETCH(QString, version);
        QMap<QString, QString> map;
        // Takes the entries two at a time, so ten strings become five properties. The bound of i +
        // 1 keeps the value lookup inside the list, and the empty list yields an empty map.
        for (int i = 0; i + 1 < info.size(); i += 2)
            map.insert(info[i], info[i + 1]);
        // The properties have to be set before the display update, which is what carries them to
        // the labels.
        use_phone(*app, "SER123").device_info.set(map);
        app->display->update_device_display();

        PhoneCanvas* c = app->setup->phone_canvas;
        QCOMPARE(app->device_indicator->text(), "\u25CF Connected");
        QVERIFY(app->device_indicator->styleSheet().contains(INDICATOR_CONNECTED));
        QCOMPARE(app->device_name_label->text(), name);
        // The start face and the connected face are separate sets of canvas items, so connecting
        // must hide the first set as well as show the second.
        for (int id : {app->setup->_phone_title_id, app->setup->_phone_steps_id, app->setup->waiting_label_id})
            QVERIFY(!c->is_shown(id));
        QVERIFY(c->is_shown(app->setup->_phone_connected_icon_id));
        QCOMPARE(c->text(app->setup->_phone_device_name_id), name);
        QVERIFY(c->is_shown(app->setup->_phone_device_name_id));
        QCOMPARE(c->text(app->setup->_phone_device_details_id), details);
        QCOMPARE(c->text(app->setup->_phone_serial_id), "Serial: SER123");
        QVERIFY(c->is_shown(app->setup->_phone_serial_id));
        // An empty expected version means the line is hidden. Its text is not compared then, as it
        // may be left from an earlier row.
        QCOMPARE(c->is_shown(app->setup->_phone_app_version_id), !version.isEmpty());
        if (!version.isEmpty())
            QCOMPARE(c->text(app->setup->_phone_app_version_id), version);
        // The name must stay within 200 of the canvas's 260 pixels, with one pixel of leeway.
        QVERIFY(c->item_rect(app->setup->_phone_device_name_id).width() <= 200 + 1);
    }

    // The levels sit on both sides of each colour change: up to 20 is the error colour, 21 to 50
    // the warning colour, and from 51 on the success colour. The 50 row also covers an empty
    // status, where the brackets and the spaces before them disappear.
    void cards_and_battery_colour_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("color");
        QTest::newRow("20") << 20 << "Discharging" << "Level:  20%  (Discharging)" << ERROR_COLOR;
        QTest::newRow("21") << 21 << "Charging" << "Level:  21%  (Charging)" << WARNING_COLOR;
        QTest::newRow("50") << 50 << "" << "Level:  50%" << WARNING_COLOR;
        QTest::newRow("51") << 51 << "Full" << "Level:  51%  (Full)" << SUCCESS_COLOR;
    }
    void cards_and_battery_colour()
    {
        QFETCH(int, level);
        QFETCH(QString, status);
        QFETCH(QString, label);
        QFETCH(QString, color);
        DeviceStats s;
        // The order is total, available, used share. Dividing KiB by 1048576 gives GiB: 113845248
        // becomes 108.57, shown as 108.6G, and 63354308 becomes 60.42, shown as 60.4G. The used
        // share is about 0.4435.
        s.storage = {113845248.0 / 1048576, 63354308.0 / 1048576, 1.0 - 63354308.0 / 113845248.0};
        // Memory works the same way: 7.32 in total and 2.82 available, with a used share of about
        // 0.615.
        s.memory = {7672580.0 / 1048576, 2953876.0 / 1048576, 1.0 - 2953876.0 / 7672580.0};
        s.battery = {level, status};
        app->display->_show_device_stats(s);
        QCOMPARE(app->setup->storage_int_avail->text(), "Available:  60.4G");
        QCOMPARE(app->setup->storage_int_total->text(), "Total space:  108.6G");
        QCOMPARE(app->setup->storage_ram_avail->text(), "Available:  2.8G");
        QCOMPARE(app->setup->storage_ram_total->text(), "Total:  7.3G");
        // The bar holds thousandths, so the share of 0.443505 has to come back as 0.444.
        QCOMPARE(bar_fraction(app->setup->storage_int_bar), 0.444);
        QCOMPARE(bar_fraction(app->setup->storage_ram_bar), 0.615);
        QCOMPARE(bar_fraction(app->setup->battery_bar), level / 100.0);
        QCOMPARE(app->setup->battery_label->text(), label);
        // The colour is read from a property on the bar. Only the battery's depends on its reading
        // here; the other two bars keep one colour through all the rows.
        QCOMPARE(app->setup->battery_bar->property("bar_color").toString(), color);
        QCOMPARE(app->setup->storage_int_bar->property("bar_color").toString(), ACCENT_COLOR);
        QCOMPARE(app->setup->storage_ram_bar->property("bar_color").toString(), "#FF9800");
    }

    void disconnected_face_restores_texts_and_empty_cards()
    {
        // The cards are filled first, so that the placeholders checked later must come from the
        // disconnection and not from an untouched page. A level of 15 also gives the battery bar
        // the error colour that the colour check near the end looks for.
        DeviceStats s;
        s.storage = {100.0, 50.0, 0.5};
        s.memory = {8.0, 2.0, 0.75};
        s.battery = {15, "Charging"};
        use_phone(*app, "SER123");
        app->display->update_device_display();
        app->display->_show_device_stats(s);
        // Dropping the phone comes before the second update, which then has to restore the start
        // face by itself; apply_state is not involved.
        drop_phone(*app);
        app->display->update_device_display();

        PhoneCanvas* c = app->setup->phone_canvas;
        QCOMPARE(app->device_indicator->text(), "\u25CF No Device");
        QVERIFY(app->device_indicator->styleSheet().contains(INDICATOR_NO_DEVICE));
        // QString treats null and empty as equal, so this passes for either.
        QCOMPARE(app->device_name_label->text(), QString());
        for (int id : {app->setup->_phone_title_id, app->setup->_phone_steps_id, app->setup->waiting_label_id})
            QVERIFY(c->is_shown(id));
        for (int id : {app->setup->_phone_connected_icon_id, app->setup->_phone_device_name_id, app->setup->_phone_device_details_id,
                       app->setup->_phone_serial_id, app->setup->_phone_app_version_id})
            QVERIFY(!c->is_shown(id));
        QCOMPARE(c->text(app->setup->waiting_label_id), "\u23F3 Waiting for device...");
        QCOMPARE(app->setup->storage_int_avail->text(), "Available:  --");
        QCOMPARE(app->setup->storage_int_total->text(), "Total space:  --");
        QCOMPARE(app->setup->storage_ram_avail->text(), "Available:  --");
        QCOMPARE(app->setup->storage_ram_total->text(), "Total:  --");
        QCOMPARE(app->setup->battery_label->text(), "Level:  --");
        // A bar left at its old value beside a "--" label would look like a live reading, so all
        // three must return to zero.
        for (QProgressBar* bar : {app->setup->storage_int_bar, app->setup->storage_ram_bar, app->setup->battery_bar})
            QCOMPARE(bar_fraction(bar), 0.0);
        // The battery bar keeps the colour of its last reading.
        QCOMPARE(app->setup->battery_bar->property("bar_color").toString(), ERROR_COLOR);

        // The waiting text can be replaced while no phone is connected, and the message goes into
        // the same canvas item that the start face uses.
        app->display->set_waiting_text("\u26A0 Accept USB debugging prompt on phone");
        QCOMPARE(c->text(app->setup->waiting_label_id), "\u26A0 Accept USB debugging prompt on phone");
    }
};

// QTEST_MAIN creates the application object before the test object. The TestApp member depends on
// that order, since widgets cannot exist without a QApplication.
QTEST_MAIN(TestSetupPage)
#include "test_setup_page.moc"
