// The recipe document: what is saved is read back the same, keys of a later version survive a
// save, and a file this version cannot read is refused with one line and no recipe.
#include "setup/recipe.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Holds lock-down flags in three states, true, false and never set, because a round trip through
// the file has to keep all three apart.
Recipe full_recipe()
{
    Recipe r;
    r.name = QStringLiteral("Mall kiosk, 2nd floor");
    r.mode = QStringLiteral("superadmin");
    r.launcher_version = QStringLiteral("4.2.1");
    r.disable = {QStringLiteral("com.google.android.youtube"), QStringLiteral("com.android.chrome")};
    r.uninstall = {QStringLiteral("com.facebook.katana")};
    r.enable = {QStringLiteral("com.example.app")};
    r.grants.home = r.grants.overlay = r.grants.battery = r.grants.alarm = true;
    r.grants.accessibility = true;
    r.lockdown.settings_app_disabled = true;
    // An explicit false is a choice of its own and differs from a flag without a value.
    r.lockdown.stock_launchers_disabled = false;
    r.lockdown.safe_mode_blocked = true;
    r.lockdown.no_factory_reset = true;
    r.lockdown.no_install_apps = false;
    // no_add_user and the status bar stay "not read"
    r.reboot = true;
    return r;
}
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name. The tests share no state: those that need files make their own temporary
// folder.
class TestRecipe : public QObject {
    Q_OBJECT
private slots:
    void saveThenLoadGivesTheSameChoices()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kiosk.json"));
        const Recipe saved = full_recipe();
        // An empty string is the success result of a save; otherwise the comparison prints the
        // error text.
        QCOMPARE(save_recipe(path, saved), QString());
        const RecipeLoad back = load_recipe(path);
        // QVERIFY2 leaves the slot on failure, so the lines below may dereference the recipe.
        QVERIFY2(back.recipe, qPrintable(back.error));
        QVERIFY(back.recipe->same_choices(saved));
        QVERIFY(!back.recipe->lockdown.no_add_user.has_value());
        // Comparing with an optional that holds false fails for true and also for a missing value.
        QCOMPARE(back.recipe->lockdown.no_install_apps, std::optional<bool>(false));
        // A value changed after loading is what the next save writes.
        Recipe changed = *back.recipe;
        // Needs a list that is not empty; of the two packages saved, one remains.
        changed.disable.removeFirst();
        changed.lockdown.no_add_user = true;
        QCOMPARE(save_recipe(path, changed), QString());
        QVERIFY(load_recipe(path).recipe->same_choices(changed));
    }

    // Places one unknown key at each of three depths: wallpaper at the top, freeze inside apps and
    // no_sms inside the restrictions of lockdown.
    void unknownKeysSurviveASave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("later.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"format": 1, "name": "Later", "mode": "normal", "wallpaper": "beach.png",
                    "apps": {"disable": ["com.a"], "freeze": ["com.b"]},
                    "lockdown": {"settings_app_disabled": true, "restrictions": {"no_sms": true}}})");
        // Closing flushes the buffered bytes, so the load below sees the whole text.
        f.close();
        RecipeLoad loaded = load_recipe(path);
        QVERIFY2(loaded.recipe, qPrintable(loaded.error));
        // The new name proves that the save wrote the file; without it, an untouched original
        // would pass the checks on the unknown keys.
        loaded.recipe->name = QStringLiteral("Renamed");
        QCOMPARE(save_recipe(path, *loaded.recipe), QString());

        QFile again(path);
        QVERIFY(again.open(QIODevice::ReadOnly));
        // Parsed with plain Qt JSON instead of load_recipe, so the checks see what is on disk and
        // not what the recipe reader makes of it.
        const QJsonObject root = QJsonDocument::fromJson(again.readAll()).object();
        QCOMPARE(root.value("name").toString(), QStringLiteral("Renamed"));
        QCOMPARE(root.value("wallpaper").toString(), QStringLiteral("beach.png"));
        QCOMPARE(root.value("apps").toObject().value("freeze").toArray().first().toString(), QStringLiteral("com.b"));
        QCOMPARE(root.value("lockdown").toObject().value("restrictions").toObject().value("no_sms").toBool(), true);
        QCOMPARE(root.value("format").toInt(), 1);
    }

    // Each row pairs the bytes of a file with the part of the error that tells its cause apart.
    // The column names must match the QFETCH names below.
    void unreadableFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("why");
        QTest::newRow("newer format") << QByteArray(R"({"format": 2, "name": "x"})")
                                      << "saved in format 2 by a newer version of the program";
        QTest::newRow("cut short") << QByteArray(R"({"format": 1, "name": "x", "apps": {"disable": ["com.a")")
                                   << "the file is broken";
        // Valid JSON with the wrong top level, so the answer differs from that for text that does
        // not parse.
        QTest::newRow("not an object") << QByteArray("[1, 2]") << "not a recipe";
        QTest::newRow("no format") << QByteArray(R"({"name": "x"})") << "not a recipe";
        QTest::newRow("format as text") << QByteArray(R"({"format": "1"})") << "not a recipe";
        QTest::newRow("list of numbers") << QByteArray(R"({"format": 1, "apps": {"disable": [3]}})")
                                         << "\"disable\" holds a wrong value";
        // Package names go into shell commands on the phone, where the semicolon would begin a
        // second command, so the value is refused while reading.
        QTest::newRow("shell words as a package") << QByteArray(R"({"format": 1, "apps": {"uninstall": ["com.a; reboot"]}})")
                                                  << "\"uninstall\" holds a wrong value";
        QTest::newRow("flag as text") << QByteArray(R"({"format": 1, "reboot": "yes"})")
                                      << "\"reboot\" holds a wrong value";
        QTest::newRow("unknown mode") << QByteArray(R"({"format": 1, "mode": "kiosk"})")
                                      << "\"mode\" holds a wrong value";
        // Zero bytes are not valid JSON, hence the same answer as for a file cut short.
        QTest::newRow("empty file") << QByteArray() << "the file is broken";
    }
    void unreadableFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, why);
        // The name passed here serves the error line; the bytes come straight from the row, so no
        // file is needed.
        const RecipeLoad r = recipe_from_json(bytes, QStringLiteral("shop.json"));
        QVERIFY(!r.recipe);
        QVERIFY2(r.error.startsWith(QStringLiteral("Recipe shop.json not read: ")), qPrintable(r.error));
        QVERIFY2(r.error.contains(why), qPrintable(r.error));
    }

    void missingFileIsRefused()
    {
        QTemporaryDir dir;
        const RecipeLoad r = load_recipe(dir.filePath(QStringLiteral("gone.json")));
        QVERIFY(!r.recipe);
        // The message carries the bare file name although a full path was passed.
        QVERIFY(r.error.startsWith(QStringLiteral("Recipe gone.json not read: ")));
    }

    void fileNamesAreSafeOnEverySystem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::newRow("plain") << "Mall kiosk" << "Mall kiosk.json";
        QTest::newRow("separators") << "a/b\\c" << "a_b_c.json";
        // One underscore stands for each refused character: the colon gives one, and the six
        // characters after y give six.
        QTest::newRow("windows refusals") << "x:y?*<>|\"" << "x_y______.json";
        // Both leading dots are replaced, since a name starting with a dot is hidden on Unix
        // systems.
        QTest::newRow("hidden") << "..up" << "__up.json";
        // A name of nothing but spaces falls back to a fixed file name.
        QTest::newRow("blank") << "   " << "recipe.json";
        QTest::newRow("accents kept") << QString::fromUtf8("Café été") << QString::fromUtf8("Café été.json");
    }
    void fileNamesAreSafeOnEverySystem()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QCOMPARE(recipe_file_name(name), file);
    }

    void recipesOfAFolderAreListedByName()
    {
        QTemporaryDir dir;
        // Created out of order and with a foreign extension, so the result shows both the sorting
        // and the filter. The files stay empty: being listed does not depend on readable content.
        for (const char* n : {"b.json", "a.json", "notes.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(recipe_files(dir.path()), (QStringList{dir.filePath("a.json"), dir.filePath("b.json")}));
    }

    void fingerprintIsTheStartOfTheSha256()
    {
        // SHA-256("abc") = ba7816bf 8f01cfea ...
        QCOMPARE(recipe_fingerprint("abc"), QStringLiteral("ba7816bf"));
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRecipe)
#include "test_recipe.moc"
