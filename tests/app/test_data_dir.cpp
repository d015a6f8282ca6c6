// Where the program keeps its files: next to itself when it may write there, else (and always
// for the installed package) in the per-user data folder, which is then created.
#include "app/app_icon.h"
#include "app/data_dir.h"
#include "support/fake_tool.h"
#include "support/test_app.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

class TestDataDir : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { restore_path(); }

    void choice_data()
    {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<bool>("packaged");
        QTest::addColumn<bool>("per_user");
        QTest::newRow("unpacked copy, writable folder") << true << false << false;
        QTest::newRow("unpacked copy, read-only folder") << false << false << true;
        QTest::newRow("installed package, writable folder (root)") << true << true << true;
        QTest::newRow("installed package, read-only folder") << false << true << true;
    }
    void choice()
    {
        QFETCH(bool, writable);
        QFETCH(bool, packaged);
        QFETCH(bool, per_user);
        QTemporaryDir tmp;
        const QString program = QDir(tmp.path()).filePath("opt/brenvo");
        QVERIFY(QDir().mkpath(program));
        // Two levels that do not exist yet, as in a fresh home.
        const QString user = QDir(tmp.path()).filePath("home/.local/share/brenvo-device-manager");

        const DataDirChoice c = choose_data_dir(program, writable, packaged, user);
        QCOMPARE(c.per_user, per_user);
        QCOMPARE(c.path, per_user ? user : program);
        // The per-user folder is made on the spot; next to the program nothing is made.
        QCOMPARE(QDir(user).exists(), per_user);
    }

    void without_a_per_user_folder_the_program_folder_stays()
    {
        QTemporaryDir tmp;
        const DataDirChoice c = choose_data_dir(tmp.path(), false, true, QString());
        QVERIFY(!c.per_user);
        QCOMPARE(c.path, tmp.path());
    }

    void writability_is_tried_not_read_from_the_bits()
    {
        QTemporaryDir tmp;
        QVERIFY(is_writable_dir(tmp.path()));
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        QVERIFY(!is_writable_dir(QDir(tmp.path()).filePath("missing")));
        QFile file(QDir(tmp.path()).filePath("a-file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(!is_writable_dir(file.fileName()));
        if (::geteuid() != 0) { // root writes into a folder without write bits all the same
            QVERIFY(QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::ExeOwner));
            QVERIFY(!is_writable_dir(tmp.path()));
            QFile::setPermissions(tmp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    void start_up_log_names_the_folder_after_the_first_three_lines()
    {
        // No bridge on PATH: a real adb would start a server that outlives the test.
        QTemporaryDir bin;
        set_path(bin.path(), true);
        TestApp t;
        t.start();
        t.app->initial_setup();
        const QStringList lines = t.log_messages();
        QVERIFY(lines.size() >= 4);
        QCOMPARE(lines[3], QString("Data folder: %1").arg(QDir::toNativeSeparators(t.app->base_dir)));
        QVERIFY(t.drain());
    }

    void app_icon_is_the_tile_at_every_size()
    {
        QVERIFY(paint_app_icon(0).isNull());
        for (int size : APP_ICON_SIZES) {
            const QImage icon = paint_app_icon(size);
            QCOMPARE(icon.size(), QSize(size, size));
            // Transparent outside the rounded tile, opaque on it.
            QCOMPARE(qAlpha(icon.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(icon.pixel(size / 2, size / 8)), 255);
            QCOMPARE(qAlpha(icon.pixel(size / 8, size / 2)), 255);
        }
        // The large sizes show the coin in the warning colour below right.
        const QImage big = paint_app_icon(256);
        QCOMPARE(big.pixelColor(int(256 * 52 / 64.0), int(256 * 51 / 64.0)).name(), QString("#ff9800"));
    }
};

QTEST_MAIN(TestDataDir)
#include "test_data_dir.moc"
