// Reading a finished phone into a recipe and the editor that saves it: what the phone reports,
// what it could not ("not read"), and capture -> edit -> save -> load giving the same recipe.
#include "bridge/bridge.h"
#include "bridge/phone.h"
#include "device/device_tracker.h"
#include "setup/recipe_capture.h"
#include "setup/recipe_editor.h"
#include "setup/recipe_phone.h"
#include "setup/setup_page.h"
#include "support/phone_sim.h"
#include "sim_phone_call.h"
#include "support/test_app.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString SERIAL = QStringLiteral("28141FDH2000AB");
const QString LAUNCHER = QStringLiteral("com.halvencor.brenvolauncher");

// The demo phone finished as a kiosk: the launcher in Super Admin mode with its grants, apps
// disabled and one removed for user 0, the Settings app off, safe mode and factory reset blocked.
struct FinishedPhone {
    QTemporaryDir dir;
    PhoneSim phone{dir.path()};
    bool ready(bool launcher = true)
    {
        if (!phone.makePhone(QStringLiteral("demo")))
            return false;
        phone.setServerRunning(true);
        phone.activate();
        if (launcher) {
            phone.addPackage(LAUNCHER, QStringLiteral("Brenvo"), QStringLiteral("4.2.1-deviceowner"));
            phone.setPackageValue(LAUNCHER, QStringLiteral("home_activity"), LAUNCHER + QStringLiteral(".MainActivity"));
            phone.setDeviceOwner(LAUNCHER + "/" + LAUNCHER + ".DeviceAdminReceiver");
            phone.setHomeActivity(LAUNCHER + "/.MainActivity");
            const PhoneCall call = sim_call(SERIAL);
            call({"shell", "appops", "set", LAUNCHER, "SYSTEM_ALERT_WINDOW", "allow"});
            call({"shell", "dumpsys", "deviceidle", "whitelist", "+" + LAUNCHER});
        }
        phone.setPackageEnabled(QStringLiteral("org.example.notes"), false);
        phone.setPackageFlag(QStringLiteral("com.example.app"), QStringLiteral("uninstalled"));
        phone.setPackageEnabled(QStringLiteral("com.android.settings"), false);
        phone.setSetting(QStringLiteral("global"), QStringLiteral("safe_boot_disallowed"), QStringLiteral("1"));
        phone.setUserRestrictions({QStringLiteral("no_factory_reset")});
        phone.clearCalls();
        return true;
    }
};

QStringList app_texts(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
} // namespace

class TestRecipeCapture : public QObject {
    Q_OBJECT
private slots:
    void readsAFinishedPhone()
    {
        FinishedPhone f;
        QVERIFY(f.ready());
        const RecipeCapture c = capture_recipe(sim_call(SERIAL));
        QCOMPARE(c.model, QStringLiteral("Pixel 7"));
        QCOMPARE(c.recipe.name, QStringLiteral("Pixel 7"));
        QCOMPARE(c.recipe.mode, QStringLiteral("superadmin"));
        QCOMPARE(c.recipe.launcher_version, QStringLiteral("4.2.1"));
        // The demo phone ships Digital Wellbeing and YouTube disabled; the Settings app goes to
        // the lock-down.
        QCOMPARE(c.recipe.disable,
                 (QStringList{"com.google.android.apps.wellbeing", "com.google.android.youtube", "org.example.notes"}));
        QCOMPARE(c.recipe.uninstall, QStringList{"com.example.app"});
        QVERIFY(!c.app_names.value("org.example.notes").isEmpty());
        QCOMPARE(c.recipe.grants, (RecipeGrants{true, true, true, false, false, false}));
        const RecipeLockdown& l = c.recipe.lockdown;
        QCOMPARE(l.settings_app_disabled, std::optional<bool>(true));
        QCOMPARE(l.stock_launchers_disabled, std::optional<bool>(false));
        QCOMPARE(l.status_bar_hidden, std::optional<bool>(false));
        QCOMPARE(l.safe_mode_blocked, std::optional<bool>(true));
        QCOMPARE(l.no_factory_reset, std::optional<bool>(true));
        QCOMPARE(l.no_add_user, std::optional<bool>(false));
        QCOMPARE(c.not_read, QSet<CaptureField>{CaptureField::AutoStart});
        // Only reads: nothing on the phone changed.
        static const QRegularExpression reading("^shell (getprop|pm list|cmd package (resolve-activity|query-activities)|appops get|"
                                                "dumpsys|settings get)");
        for (const QString& call : f.phone.phoneCalls(SERIAL))
            QVERIFY2(reading.match(call).hasMatch(), qPrintable(call));
    }

    // What the phone does not report is left for the technician: no launcher tells no mode, a
    // refused user dump no restrictions, and a refused app-op read no overlay grant.
    void whatThePhoneCannotReport()
    {
        FinishedPhone f;
        QVERIFY(f.ready(false));
        f.phone.addFault("-s " + SERIAL + " shell appops get *", 1, "Security exception: not allowed\n");
        const RecipeCapture c = capture_recipe(sim_call(SERIAL));
        QVERIFY(c.not_read.contains(CaptureField::Mode));
        QVERIFY(c.not_read.contains(CaptureField::Version));
        QVERIFY(c.not_read.contains(CaptureField::Overlay));
        QVERIFY(!c.not_read.contains(CaptureField::Apps));
        // Without a mode the Super Admin entries are not read at all.
        QVERIFY(!c.recipe.lockdown.safe_mode_blocked && !c.recipe.lockdown.no_factory_reset);

        QTemporaryDir recipes;
        ScriptedDialogs dialogs;
        RecipeEditor editor(nullptr, c, SERIAL, dialogs, recipes.path());
        QCOMPARE(editor.mode_menu->currentText(), QStringLiteral("not read"));
        QCOMPARE(editor.version_edit->placeholderText(), QStringLiteral("not read"));
        QCOMPARE(editor.grant_boxes[1]->text(), QStringLiteral("Overlay (not read)"));
        QCOMPARE(editor.lockdown_menus[3]->currentText(), QStringLiteral("not read"));
        QCOMPARE(editor.lockdown_menus[0]->currentText(), QStringLiteral("Yes"));
        // Saving waits for the mode: no file chooser, a line saying why.
        QVERIFY(!editor.save_as());
        QVERIFY(dialogs.texts("save").isEmpty());
        QCOMPARE(editor.status_label->text(), QStringLiteral("Choose the mode first: the phone did not tell it"));
        editor.mode_menu->setCurrentText(QStringLiteral("Normal"));
        editor.version_edit->clear();
        dialogs.answer_save(recipes.filePath("shop.json"));
        QVERIFY(editor.save_as());
        const RecipeLoad back = load_recipe(recipes.filePath("shop.json"));
        QVERIFY2(back.recipe, qPrintable(back.error));
        QCOMPARE(back.recipe->mode, QStringLiteral("normal"));
        QCOMPARE(back.recipe->launcher_version, QStringLiteral("Latest"));
        QVERIFY(!back.recipe->lockdown.safe_mode_blocked);
    }

    // Capture from the Setup page: the editor over the main window, every entry ticked, one
    // unticked and changed by the technician, saved into the recipes folder and read back whole.
    void captureEditSaveLoad()
    {
        FinishedPhone f;
        QVERIFY(f.ready());
        TestApp t;
        t.start();
        t.app->bridge->check_adb();
        use_phone(*t.app, SERIAL);
        t.app->setup->capture_recipe_button->click();
        QVERIFY(TestApp::wait_for([&] { return !t.app->setup->_recipe_editor.isNull(); }, 30000));
        RecipeEditor* e = t.app->setup->_recipe_editor;
        QCOMPARE(e->windowTitle(), "Capture recipe from Pixel 7 (" + SERIAL + ")...");
        const QStringList apps = app_texts(e->app_list);
        QCOMPARE(apps.size(), 4);
        QVERIFY2(apps.contains("Notes (org.example.notes): disable"), qPrintable(apps.join('|')));
        QVERIFY(apps.last().endsWith("(com.example.app): uninstall"));
        for (int i = 0; i < e->app_list->count(); ++i)
            QCOMPARE(e->app_list->item(i)->checkState(), Qt::Checked);
        QVERIFY(!e->app_list->accessibleName().isEmpty());
        for (QComboBox* menu : e->lockdown_menus)
            QVERIFY(!menu->accessibleName().isEmpty());

        // Digital Wellbeing and YouTube stay as each phone has them.
        e->app_list->item(0)->setCheckState(Qt::Unchecked);
        e->app_list->item(1)->setCheckState(Qt::Unchecked);
        e->name_edit->setText(QStringLiteral("Shop: front"));
        e->reboot_box->setChecked(true);
        const QString path = QDir(t.app->setup->recipes_dir()).filePath("Shop_ front.json");
        t.dialogs->answer_save(path);
        e->save_button->click();
        QCOMPARE(t.dialogs->texts("save"), QStringList{path}); // suggested in the recipes folder
        QVERIFY(t.log_messages().contains("Recipe saved: " + QDir::toNativeSeparators(path)));
        const RecipeLoad back = load_recipe(path);
        QVERIFY2(back.recipe, qPrintable(back.error));
        QVERIFY(back.recipe->same_choices(e->recipe()));
        QCOMPARE(back.recipe->disable, QStringList{"org.example.notes"});
        QCOMPARE(back.recipe->name, QStringLiteral("Shop: front"));
        QVERIFY(back.recipe->reboot);
        QCOMPARE(back.recipe->lockdown.no_factory_reset, std::optional<bool>(true));
        e->close();
        QVERIFY(t.drain());
    }
};

QTEST_MAIN(TestRecipeCapture)
#include "test_recipe_capture.moc"
