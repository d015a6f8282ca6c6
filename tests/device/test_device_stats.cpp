// Storage, memory and battery as real phones print them.
#include "ui/palette.h"
#include "app/phone_display.h"
#include "device/device_stats.h"
#include "support/fixture_text.h"

#include <QTest>

namespace {
// 1024 * 1024. The rows keep the KiB counts as the phone prints them, and the tests convert them
// to the GiB the parsers return.
constexpr double kKibPerGib = 1048576.0;
}

// Feeds recorded and hand-written command output to three parsers that each return an optional,
// then checks the colour and the texts made from such values. The parsers keep two cases apart:
// output that lacks the data gives a reading of zeros, while a value that is not a whole number
// gives no reading at all. A change to a parser has to keep that difference.
class TestDeviceStats : public QObject {
    Q_OBJECT
private slots:
    void storage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("total_kib");
        QTest::addColumn<double>("available_kib");
        // Worked through: 115068924 KiB is about 109.74 GiB, 72348928 KiB about 69.00 GiB, and the
        // used fraction is 1 - 0.6287 = 0.3713.
        QTest::newRow("android 10") << fixture_text("android/df-data.android10.txt") << 115068924.0 << 72348928.0;
        QTest::newRow("android 14") << fixture_text("android/df-data.android14.txt") << 113845248.0 << 63354308.0;
        // Same expected numbers as the single-path row above: the second path's row must neither
        // replace nor add to the first.
        QTest::newRow("two paths: first row counts")
            << fixture_text("android/df-data-sdcard.android14.txt") << 113845248.0 << 63354308.0;
        QTest::newRow("header only (missing path)") << fixture_text("android/df.missing-path.android14.txt") << 0.0 << 0.0;
        QTest::newRow("nothing") << QString() << 0.0 << 0.0;
        // Three fields, so the available column is missing. The whole line is passed over, and its
        // 100 does not become the total.
        QTest::newRow("short second line") << QStringLiteral("Filesystem 1K-blocks\n/dev/block/dm-4 100 50\n") << 0.0
                                           << 0.0;
        // A total of zero must not be divided by; the used fraction is then 0.
        QTest::newRow("zero total") << QStringLiteral("h\n/dev/x 0 0 0 0% /data\n") << 0.0 << 0.0;
    }
    void storage()
    {
        QFETCH(QString, text);
        QFETCH(double, total_kib);
        QFETCH(double, available_kib);
        const auto s = parse_df(text);
        // Stops the test before the optional is read below if the parser gave nothing.
        QVERIFY(s.has_value());
        QCOMPARE(s->total_gib, total_kib / kKibPerGib);
        QCOMPARE(s->available_gib, available_kib / kKibPerGib);
        // Derived from total and available, not from the Used column: a file system can hold back
        // blocks that are in neither, and here those count as used.
        QCOMPARE(s->used_fraction, total_kib > 0 ? 1.0 - available_kib / total_kib : 0.0);
    }

    void storage_not_whole_numbers_drop_the_update_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("df -h unit letters") << fixture_text("android/df-h-data.android10.txt");
        // Total and used are whole numbers; the 12.5 alone is enough to drop the reading.
        QTest::newRow("available only") << QStringLiteral("h\n/dev/x 1000 500 12.5 50% /data\n");
    }
    void storage_not_whole_numbers_drop_the_update()
    {
        QFETCH(QString, text);
        QVERIFY(!parse_df(text).has_value());
    }

    void memory_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("total_kib");
        QTest::addColumn<double>("available_kib");
        QTest::newRow("android 14 kernel 5.15")
            << fixture_text("android/proc-meminfo.android14-kernel5.15.txt") << true << 7672580.0 << 2953876.0;
        // MemFree does not stand in for the missing value: available is 0 and the used fraction
        // 1.0.
        QTest::newRow("no MemAvailable: all used") << QStringLiteral("MemTotal:  2048 kB\nMemFree:  10 kB\n") << true
                                                   << 2048.0 << 0.0;
        QTest::newRow("empty") << QString() << true << 0.0 << 0.0;
        // The valid MemAvailable line does not rescue the reading once MemTotal has no value.
        QTest::newRow("label without value") << QStringLiteral("MemTotal:\nMemAvailable: 5 kB\n") << false << 0.0 << 0.0;
        QTest::newRow("not a number") << QStringLiteral("MemTotal: 7.5 GB\n") << false << 0.0 << 0.0;
    }
    void memory()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(double, total_kib);
        QFETCH(double, available_kib);
        const auto m = parse_meminfo(text);
        QCOMPARE(m.has_value(), ok);
        // Rows that expect no reading end here, as there is no value to look into; their zeros are
        // only fillers.
        if (!ok)
            return;
        QCOMPARE(m->total_gib, total_kib / kKibPerGib);
        QCOMPARE(m->available_gib, available_kib / kKibPerGib);
        QCOMPARE(m->used_fraction, total_kib > 0 ? 1.0 - available_kib / total_kib : 0.0);
    }

    void battery_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("status");
        QTest::newRow("android 10 charging") << fixture_text("android/dumpsys-battery.android10.txt") << true << 78
                                             << "Charging";
        QTest::newRow("android 14 full") << fixture_text("android/dumpsys-battery.android14.full.txt") << true << 100
                                         << "Full";
        QTest::newRow("unplugged (3)") << fixture_text("android/dumpsys-battery.android14.unplugged.txt") << true << 41
                                       << "Discharging";
        // Status 4 is shown with the same word as status 3.
        QTest::newRow("not charging (4)") << fixture_text("android/dumpsys-battery.android14.not-charging.txt") << true
                                          << 80 << "Discharging";
        // The additional line in this dump must not disturb the level and status.
        QTest::newRow("updates stopped line") << fixture_text("android/dumpsys-battery.android14.updates-stopped.txt")
                                              << true << 77 << "Charging";
        // Missing lines are no failure: the level stays 0 and the status empty.
        QTest::newRow("no lines") << QStringLiteral("Current Battery Service state:\n") << true << 0 << QString();
        // The leading 7 is not accepted on its own, and the valid status line does not save the
        // reading.
        QTest::newRow("level not a number") << QStringLiteral("  status: 2\n  level: 7x\n") << false << 0 << QString();
    }
    void battery()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, level);
        QFETCH(QString, status);
        const auto b = parse_battery(text);
        QCOMPARE(b.has_value(), ok);
        if (!ok)
            return;
        QCOMPARE(b->level, level);
        QCOMPARE(b->status, status);
    }

    // The rows sit on both sides of each limit: 20 and 50 still belong to the lower colour, 21 and
    // 51 to the next.
    void battery_colour_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("color");
        QTest::newRow("0") << 0 << ERROR_COLOR;
        QTest::newRow("20") << 20 << ERROR_COLOR;
        QTest::newRow("21") << 21 << WARNING_COLOR;
        QTest::newRow("50") << 50 << WARNING_COLOR;
        QTest::newRow("51") << 51 << SUCCESS_COLOR;
        QTest::newRow("100") << 100 << SUCCESS_COLOR;
    }
    void battery_colour()
    {
        QFETCH(int, level);
        QFETCH(QString, color);
        QCOMPARE(QString::fromLatin1(battery_color(level)), color);
    }

    void card_texts()
    {
        QCOMPARE(battery_level_text({77, QStringLiteral("Charging")}), QStringLiteral("Level:  77%  (Charging)"));
        // Without a status the brackets go too, along with the spaces before them.
        QCOMPARE(battery_level_text({0, QString()}), QStringLiteral("Level:  0%"));
        QCOMPARE(gib_text(0.0), QStringLiteral("0.0"));
        // 72348928 / 1048576 is 68.997, which rounds up to 69.0; the decimal is kept even when it
        // is zero.
        QCOMPARE(gib_text(72348928.0 / kKibPerGib), QStringLiteral("69.0"));
        QCOMPARE(gib_text(7672580.0 / kKibPerGib), QStringLiteral("7.3"));
    }
};

// The parsers, colours and texts need no window, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestDeviceStats)
#include "test_device_stats.moc"
