// The recipe run's CSV: what a spreadsheet needs to open it as it was meant.
#include "setup/recipe_report.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A row that covers the awkward cells: the model holds both a comma and quotes, and the first
// stage text holds commas. The fixed time also gives the file name the tests expect.
RecipeReportRow row()
{
    RecipeReportRow r;
    r.when = QDateTime(QDate(2024, 6, 3), QTime(14, 5, 9));
    r.serial = QStringLiteral("28141FDH2000AB");
    r.usb_port = QStringLiteral("1-1.2");
    r.model = QStringLiteral("Galaxy A14, \"Kiosk\" edition");
    r.android = QStringLiteral("14");
    r.recipe_name = QStringLiteral("Mall");
    r.recipe_fingerprint = QStringLiteral("ba7816bf");
    r.mode = QStringLiteral("Super Admin");
    // Each stage has its name, its text and its time in milliseconds. The report shows seconds
    // with one decimal, so 1260 becomes 1.3, 300 becomes 0.3 and a stage that did not run 0.0. The
    // two flags get no column.
    r.stages = {{"Apps", "Done; not on this phone: Disable com.x, Disable com.y", 1260, false, true},
                {"Permissions", "Failed: Grant Overlay: Error: denied", 300, true, false},
                {"Lock-down", "Not run", 0, false, false},
                {"Reboot", "Not run", 0, false, false}};
    r.result = QStringLiteral("Failed: Grant Overlay: Error: denied");
    return r;
}
} // namespace

class TestRecipeReport : public QObject {
    Q_OBJECT
private slots:
    void fieldsAreQuotedWhereNeeded_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << "Pixel 7" << "Pixel 7";
        QTest::newRow("comma") << "a,b" << "\"a,b\"";
        // Each inner quote is doubled and the whole field is put in quotes, so the two quotes
        // around hi become four, plus one at either end.
        QTest::newRow("quotes") << "say \"hi\"" << "\"say \"\"hi\"\"\"";
        // The line break stays as it is inside the quotes, so one record may span two lines of the
        // file.
        QTest::newRow("line break") << "a\nb" << "\"a\nb\"";
        QTest::newRow("leading space") << " a" << "\" a\"";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("accents") << QString::fromUtf8("Café") << QString::fromUtf8("Café");
    }
    void fieldsAreQuotedWhereNeeded()
    {
        QFETCH(QString, text);
        QFETCH(QString, field);
        QCOMPARE(csv_field(text), field);
    }

    void aSavedReportHasTheMarkTheHeaderAndOneRowPerPhone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(recipe_report_file_name(row().when));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("recipe-report-20240603-140509.csv"));
        // While no report of that second exists, the path is the plain file name without a number.
        QCOMPARE(new_recipe_report_path(dir.path(), row().when), path);
        RecipeReportRow second = row();
        second.serial = QStringLiteral("R58N12");
        second.model = QStringLiteral("Moto g");
        // A phone without any stages must still fill every column: its eight stage cells stay
        // empty, and Result remains the last of 17 fields.
        second.stages.clear();
        second.result = QStringLiteral("Disconnected at Apps");
        // An empty string means the report was written; otherwise the string is the error.
        QCOMPARE(save_recipe_report(path, {row(), second}), QString());
        // A second run ending within the same second keeps the first report.
        QCOMPARE(QFileInfo(new_recipe_report_path(dir.path(), row().when)).fileName(),
                 QStringLiteral("recipe-report-20240603-140509-2.csv"));

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The UTF-8 byte order mark stands once at the start of the file, not before every row. It
        // is three bytes long, hence the mid(3) below.
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        QVERIFY(!bytes.mid(3).startsWith("\xEF\xBB\xBF"));
        // Splitting at the line feed is right only because no field in these two rows contains
        // one. The carriage return stays at the end of each piece and is checked below.
        const QList<QByteArray> lines = bytes.mid(3).split('\n');
        QCOMPARE(lines.size(), 4); // header, two rows, nothing after the last CRLF
        QVERIFY(lines.last().isEmpty());
        for (int i = 0; i < 3; ++i)
            QVERIFY2(lines[i].endsWith('\r'), lines[i].constData());
        QCOMPARE(lines[0], QByteArray("Date and time,Serial,USB port,Model,Android,Recipe,Recipe SHA-256,Mode,"
                                      "Apps,Apps (s),Permissions,Permissions (s),Lock-down,Lock-down (s),"
                                      "Reboot,Reboot (s),Result\r"));
        // The model and the Apps text are quoted for their commas, while the Permissions text has
        // only colons and stays bare.
        QCOMPARE(lines[1], QByteArray("2024-06-03 14:05:09,28141FDH2000AB,1-1.2,\"Galaxy A14, \"\"Kiosk\"\" edition\",14,"
                                      "Mall,ba7816bf,Super Admin,\"Done; not on this phone: Disable com.x, Disable com.y\","
                                      "1.3,Failed: Grant Overlay: Error: denied,0.3,Not run,0.0,Not run,0.0,"
                                      "Failed: Grant Overlay: Error: denied\r"));
        QCOMPARE(lines[2], QByteArray("2024-06-03 14:05:09,R58N12,1-1.2,Moto g,14,Mall,ba7816bf,Super Admin,"
                                      ",,,,,,,,Disconnected at Apps\r"));
    }

    void aReportThatCannotBeWrittenSaysWhy()
    {
        QTemporaryDir dir;
        // The parent folders do not exist and saving does not create them, so the call has to
        // return an error text and leave no file.
        const QString path = dir.filePath(QStringLiteral("missing/folder/report.csv"));
        QVERIFY(!save_recipe_report(path, {row()}).isEmpty());
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestRecipeReport)
#include "test_recipe_report.moc"
