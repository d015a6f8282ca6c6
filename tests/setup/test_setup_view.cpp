// What the Setup page's right column shows for each phone state.
#include "ui/palette.h"
#include "setup/setup_view.h"
#include "setup/version_menu.h"

#include <QTest>

// Makes the enum known to the meta-type system, which addColumn and QFETCH use to carry it. It has
// to stand at global scope and before their first use of the type.
Q_DECLARE_METATYPE(SwapSection)

class TestSetupView : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot first and then runs right_column once per row. Each row streams its
    // values in the order of the columns, so a new column means a new value at the same place in
    // every row.
    void right_column_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<SwapSection>("swap");
        QTest::addColumn<bool>("commands");
        QTest::newRow("no phone") << false << false << "unknown" << false << SwapSection::GettingStarted << false;
        // The same three values on a connected phone would give Empty, so this row proves that the
        // connection is judged before the installed flag, mode and owner.
        QTest::newRow("no phone, stale installed flag") << false << true << "superadmin" << true
                                                        << SwapSection::GettingStarted << false;
        QTest::newRow("not installed") << true << false << "normal" << false << SwapSection::Installation << true;
        QTest::newRow("installed, super admin") << true << true << "superadmin" << false << SwapSection::Empty << true;
        // Owner is enough by itself: the next row differs in that flag alone and expects
        // Configure.
        QTest::newRow("installed, owner though mode normal") << true << true << "normal" << true << SwapSection::Empty
                                                             << true;
        QTest::newRow("installed, normal") << true << true << "normal" << false << SwapSection::Configure << true;
        QTest::newRow("installed, unknown") << true << true << "unknown" << false << SwapSection::Configure << true;
    }
    void right_column()
    {
        QFETCH(bool, connected);
        QFETCH(bool, installed);
        QFETCH(QString, mode);
        QFETCH(bool, owner);
        QFETCH(SwapSection, swap);
        QFETCH(bool, commands);
        // The mode passes through device_mode_from_key, so a change in how keys are parsed can
        // fail these rows too.
        const RightColumn r = right_column_for(connected, installed, device_mode_from_key(mode), owner);
        QCOMPARE(r.swap, swap);
        QCOMPARE(r.commands_shown, commands);
    }

    void install_cards_and_status_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<bool>("super_admin_card");
        QTest::addColumn<bool>("normal_card");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("color");
        QTest::newRow("superadmin, owner") << "superadmin" << true << true << false << "\u2713 Super Admin mode active"
                                           << SUCCESS_COLOR;
        // Compared with the row above, losing the owner flag changes the text but neither the
        // cards nor the color.
        QTest::newRow("superadmin, eligible")
            << "superadmin" << false << true << false
            << "\u2713 Device eligible for Super Admin mode (no accounts detected)" << SUCCESS_COLOR;
        QTest::newRow("normal") << "normal" << false << false << true
                                << "\u26A0 Accounts detected on device - Super Admin not available" << WARNING_COLOR;
        // Owner changes nothing here, unlike in right_column, where it outweighs the mode. Cards
        // and status have to agree that the mode is normal.
        QTest::newRow("normal, owner: cards by mode alone")
            << "normal" << true << false << true << "\u26A0 Accounts detected on device - Super Admin not available"
            << WARNING_COLOR;
        QTest::newRow("unknown") << "unknown" << false << true << true
                                 << "\u2139 Could not detect device mode - both options available" << TEXT_HINT;
        // An empty key has to end up with the same cards and status as "unknown".
        QTest::newRow("empty") << "" << false << true << true
                               << "\u2139 Could not detect device mode - both options available" << TEXT_HINT;
    }
    void install_cards_and_status()
    {
        QFETCH(QString, mode);
        QFETCH(bool, owner);
        QFETCH(bool, super_admin_card);
        QFETCH(bool, normal_card);
        QFETCH(QString, status);
        QFETCH(QString, color);
        const InstallCards cards = install_cards_for(device_mode_from_key(mode));
        QCOMPARE(cards.super_admin, super_admin_card);
        QCOMPARE(cards.normal, normal_card);
        const ModeStatus s = mode_status_for(device_mode_from_key(mode), owner);
        QCOMPARE(s.text, status);
        // Turned into a QString to match the column type, so the color text is what gets compared.
        QCOMPARE(QString::fromLatin1(s.color), color);
    }

    void grids_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("heading");
        // The lists travel as ints because QList<int> needs no meta-type declaration of its own;
        // grids() casts each GridList the same way before comparing.
        QTest::addColumn<QList<int>>("adv_lists");
        QTest::addColumn<int>("configure_list");
        const int cn = int(GridList::ConfigureNormal), cs = int(GridList::ConfigureSuperAdmin),
                  an = int(GridList::AdvNormal), as = int(GridList::AdvSuperAdmin), ac = int(GridList::AdvCommon);
        QTest::newRow("superadmin") << "superadmin" << false << "Device Commands" << QList<int>{cs, as, ac} << cs;
        QTest::newRow("owner, mode normal") << "normal" << true << "Device Commands" << QList<int>{cs, as, ac} << cs;
        QTest::newRow("normal") << "normal" << false << "Advanced Options" << QList<int>{an, ac} << cn;
        // Unknown offers both advanced lists, super admin first, but its configure grid falls back
        // to the normal one.
        QTest::newRow("unknown") << "unknown" << false << "Device Commands" << QList<int>{as, an, ac} << cn;
    }
    void grids()
    {
        QFETCH(QString, mode);
        QFETCH(bool, owner);
        QFETCH(QString, heading);
        QFETCH(QList<int>, adv_lists);
        QFETCH(int, configure_list);
        const AdvGrid adv = adv_grid_for(device_mode_from_key(mode), owner);
        QCOMPARE(adv.heading, heading);
        QList<int> lists;
        for (GridList l : adv.lists)
            lists << int(l);
        // Order and length count as well: {an, as, ac} would fail the "unknown" row, which expects
        // {as, an, ac}.
        QCOMPARE(lists, adv_lists);
        QCOMPARE(int(configure_grid_for(device_mode_from_key(mode), owner)), configure_list);
    }

    void version_menu_entry()
    {
        // The bare version number gains a "v"; with no version given the entry is "Latest".
        QCOMPARE(initial_version_entry(QStringLiteral("4.2.0")), QStringLiteral("v4.2.0"));
        QCOMPARE(initial_version_entry(std::nullopt), QStringLiteral("Latest"));
    }
};

// Runs on a QCoreApplication, so no display is needed. That holds as long as the tested functions
// create no widgets.
QTEST_GUILESS_MAIN(TestSetupView)
#include "test_setup_view.moc"
