// The recipe sent through the program's own bridge runner: each command logged, a phone that
// leaves ends the run "Disconnected at {stage}".
#include "bridge/bridge.h"
#include "bridge/phone.h"
#include "setup/recipe_phone.h"
#include "support/phone_sim.h"
#include "support/test_app.h"

#include <QtTest>

namespace {
const QString SERIAL = QStringLiteral("28141FDH2000AB");

// One entry for the Apps stage and one for Lock-down, so a run can get through the first stage and
// break in the second. The mode stays at its default, Super Admin; a recipe in normal mode has no
// entry for blocking safe mode.
Recipe small_recipe()
{
    Recipe r;
    r.disable = {"com.android.chrome"};
    r.lockdown.safe_mode_blocked = true;
    return r;
}
} // namespace

class TestRecipePhone : public QObject {
    Q_OBJECT
private slots:
    void commandsGoThroughTheRunner()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("demo"));
        phone.setServerRunning(true);
        phone.activate();
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        // The target is passed as text, as the phone's properties would give it: SDK 34, release
        // 14. The call goes through the bridge of the running program, which is why the command
        // can be looked up in its log below.
        const RecipeOutcome o = apply_recipe(small_recipe(), recipe_target("34", "14"),
                                             bridge_phone_call(*t.app->bridge, Phone(SERIAL)));
        QCOMPARE(o.text, QStringLiteral("Done"));
        QVERIFY(!phone.isPackageEnabled("com.android.chrome"));
        QVERIFY(t.log_messages().contains("$ adb -s " + SERIAL + " shell pm disable-user --user 0 com.android.chrome"));
        QVERIFY(t.drain());
    }

    void aPhoneThatLeavesStopsTheRun()
    {
        QTemporaryDir state;
        PhoneSim phone(state.path());
        QVERIFY(phone.makePhone("demo"));
        phone.setServerRunning(true);
        phone.activate();
        // Only the settings commands fail, so the pm command of the Apps stage still gets its
        // answer. The first command to meet the missing device is the one for safe mode, which
        // places the stop at Lock-down.
        phone.addFault("-s " + SERIAL + " shell settings *", 1, "adb: device '" + SERIAL + "' not found\n");
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        const RecipeOutcome o = apply_recipe(small_recipe(), recipe_target("34", "14"),
                                             bridge_phone_call(*t.app->bridge, Phone(SERIAL)));
        QCOMPARE(o.end, RecipeEnd::Disconnected);
        QCOMPARE(o.text, QStringLiteral("Disconnected at Lock-down"));
        QVERIFY(t.drain());
    }

    void theTargetIsReadFromTheProperties_data()
    {
        QTest::addColumn<QString>("sdk");
        QTest::addColumn<int>("known");
        QTest::newRow("plain") << "34" << 34;
        QTest::newRow("line end") << "30\n" << 30;
        // An SDK that cannot be read gives 0, whether the answer is empty or an error message.
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("not a number") << "error: closed" << 0;
    }
    void theTargetIsReadFromTheProperties()
    {
        QFETCH(QString, sdk);
        QFETCH(int, known);
        QCOMPARE(recipe_target(sdk, " 14\n").sdk, known);
        QCOMPARE(recipe_target(sdk, " 14\n").release, QStringLiteral("14"));
    }
};

QTEST_MAIN(TestRecipePhone)
#include "test_recipe_phone.moc"
