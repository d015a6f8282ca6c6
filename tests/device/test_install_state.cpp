// Judging the launcher's install state, its flavour and the device mode from real answers.
#include "bridge/launcher_app.h"
#include "device/device_facts.h"
#include "device/install_state.h"
#include "support/fixture_text.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {
// Taken from PACKAGE_NAME rather than spelled out, so the listings and dumps built below keep
// following the id that the judging functions are tested against.
const QString kPkg = QString::fromLatin1(PACKAGE_NAME);

// Outputs written for this project from the real one-user form (tests/fixtures/android/
// dumpsys-account.none.*): read from the project's own fixtures folder.
QString written_fixture(const QString& name)
{
    // The folder is found from this source file's own path, so the source tree must still be there
    // when the test runs. From tests/device the "/../fixtures/android/" part leads to
    // tests/fixtures/android. If the compiler was given a relative path, it is resolved against
    // the working directory.
    QFile f(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../fixtures/android/") + name);
    // A missing file ends the whole run. An empty string returned instead would be judged like a
    // phone's answer and could blame the parser.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QString::fromUtf8(f.readAll());
}

// A reference output with the sample package replaced by the launcher.
QString with_launcher(const QString& file, const QString& sample_package)
{
    // Every occurrence is replaced, so a dump that names the owner in several places stays
    // consistent. If the sample package is not in the file, the text comes back unchanged and the
    // rows that expect the launcher fail.
    return fixture_text(file).replace(sample_package, kPkg);
}
} // namespace

// Each test function runs once for every row of the _data function that bears its name. The
// functions judged here take text or plain values and return an answer, so no simulated phone or
// application object is set up, and a new output format can be covered by adding a row.
class TestInstallState : public QObject {
    Q_OBJECT
private slots:
    void version_and_flavour_data()
    {
        QTest::addColumn<QString>("dump");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("flavor");
        const QString excerpt = fixture_text("android/dumpsys-package.packages-section.android12-14.excerpt.txt");
        // Takes what follows the first "versionName=" up to the end of that line, so
        // "versionName=1.2\n  flags" would give "1.2". The expected value is thus read from the
        // fixture without parse_version_name, and replacing the fixture needs no change here.
        const QString real_version = QString(excerpt).section(QStringLiteral("versionName="), 1).section('\n', 0, 0).trimmed();
        // Swaps only the version text and leaves the rest of the real dump as it is. The copy is
        // needed because QString::replace edits in place, and the next row must start from the
        // untouched excerpt.
        auto with_version = [&](const QString& v) {
            QString d = excerpt;
            return d.replace(QStringLiteral("versionName=") + real_version, QStringLiteral("versionName=") + v);
        };
        QTest::newRow("plain version") << excerpt << real_version << QString();
        QTest::newRow("deviceowner") << with_version("4.2.0-deviceowner") << "4.2.0-deviceowner" << "deviceowner";
        QTest::newRow("normal") << with_version("3.1.7-normal") << "3.1.7-normal" << "normal";
        QTest::newRow("provisioning") << with_version("4.0.0-provisioning") << "4.0.0-provisioning" << "provisioning";
        // Both words occur in this version, and deviceowner has to win. The choice matters further
        // on: installed_mode expects "superadmin" for deviceowner and "normal" for normal, whoever
        // owns the phone.
        QTest::newRow("deviceowner wins over normal")
            << with_version("4.2.0-normal-deviceowner") << "4.2.0-normal-deviceowner" << "deviceowner";
        // A dump without the package must give an empty version, and an empty version an empty
        // flavour. QCOMPARE treats a null and an empty QString as equal, so these rows do not
        // settle which of the two comes back.
        QTest::newRow("not installed, android 14") << fixture_text("android/dumpsys-package.not-installed.android13-14.txt")
                                                   << QString() << QString();
        QTest::newRow("not installed, android 10") << fixture_text("android/dumpsys-package.not-installed.android10.txt")
                                                   << QString() << QString();
    }
    void version_and_flavour()
    {
        QFETCH(QString, dump);
        QFETCH(QString, version);
        QFETCH(QString, flavor);
        QCOMPARE(parse_version_name(dump), version);
        // The flavour is taken from the parsed version, not from the expected column, so the two
        // functions are tested as a chain. If the version is wrong, the comparison above has
        // already ended the row.
        QCOMPARE(flavor_of(parse_version_name(dump)), flavor);
    }

    void launcher_listing_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("installed");
        QTest::newRow("listed") << "package:" + kPkg + "\n" << true;
        // The launcher is matched by the start of the line, so a package whose id merely begins
        // with the launcher's counts as installed. package_line_listed, tested below, demands the
        // whole id instead.
        QTest::newRow("longer id with the launcher's prefix") << "package:" + kPkg + ".helper\n" << true;
        QTest::newRow("no match prints nothing") << fixture_text("android/pm-list-packages.filter-nomatch.txt") << false;
        QTest::newRow("other packages only") << fixture_text("android/pm-list-packages.filter-example.txt") << false;
        // The bare id is not enough: the "package:" in front is part of the match.
        QTest::newRow("id without the prefix") << kPkg + "\n" << false;
    }
    // Stock launchers are looked up one by one: com.android.launcher must not be found in a
    // listing of com.android.launcher3.
    void exact_package_line()
    {
        // The longer id comes first on purpose. Its line begins with
        // "package:com.android.launcher", so a search has to reject it and still go on to the
        // exact line after it.
        const QString both = "package:com.android.launcher3\npackage:com.android.launcher\n";
        QVERIFY(!package_line_listed("package:com.android.launcher3\n", "com.android.launcher"));
        QVERIFY(package_line_listed(both, "com.android.launcher"));
        // The carriage return belongs to the line ending. Kept as part of the id, "launcher3\r"
        // would no longer equal "launcher3".
        QVERIFY(package_line_listed("package:com.android.launcher3\r\n", "com.android.launcher3"));
        QVERIFY(!package_line_listed("", "com.android.launcher"));
    }

    void launcher_listing()
    {
        QFETCH(QString, output);
        QFETCH(bool, installed);
        QCOMPARE(launcher_listed(output), installed);
    }

    void device_owner_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("owner");
        // The fixtures name com.example.kiosk as owner, so the positive rows put the launcher in
        // its place, while "another app is owner" uses the Android 14 dump unchanged.
        QTest::newRow("android 10") << with_launcher("android/dumpsys-device_policy.owner.android10.txt", "com.example.kiosk")
                                    << true;
        QTest::newRow("android 12-13") << with_launcher("android/dumpsys-device_policy.owner.android12-13.txt",
                                                        "com.example.kiosk")
                                       << true;
        QTest::newRow("android 14") << with_launcher("android/dumpsys-device_policy.owner.android14.txt", "com.example.kiosk")
                                    << true;
        QTest::newRow("another app is owner") << fixture_text("android/dumpsys-device_policy.owner.android14.txt") << false;
        // The launcher's id need not stand in the owner block. Appended to a dump owned by
        // com.example.kiosk, it turns the answer from false to true. device_owner_package is the
        // function that tells who the owner is.
        QTest::newRow("another owner, launcher named elsewhere")
            << fixture_text("android/dumpsys-device_policy.owner.android14.txt") + "    " + kPkg + "\n" << true;
        QTest::newRow("no owner") << fixture_text("android/dumpsys-device_policy.no-owner.android12-14.txt") << false;
    }
    void device_owner()
    {
        QFETCH(QString, output);
        QFETCH(bool, owner);
        QCOMPARE(launcher_is_device_owner(output), owner);
    }

    void owner_package_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("package");
        // The path serves as the row name, so a failure points straight at the Android version
        // whose format was misread.
        for (const char* file : {"android/dumpsys-device_policy.owner.android10.txt",
                                 "android/dumpsys-device_policy.owner.android12-13.txt",
                                 "android/dumpsys-device_policy.owner.android14.txt"})
            QTest::newRow(file) << fixture_text(QString::fromLatin1(file)) << "com.example.kiosk";
        QTest::newRow("launcher") << with_launcher("android/dumpsys-device_policy.owner.android14.txt", "com.example.kiosk")
                                  << kPkg;
        QTest::newRow("no owner") << fixture_text("android/dumpsys-device_policy.no-owner.android12-14.txt") << "";
        // The block ends at its first blank line; a package line further down is another block's.
        QTest::newRow("admin line only") << QStringLiteral("  Device Owner: \n    admin=ComponentInfo{org.a/org.a.R}\n\n"
                                                           "  Profile Owner:\n    package=org.b\n")
                                         << "org.a";
    }
    void owner_package()
    {
        QFETCH(QString, output);
        QTEST(device_owner_package(output), "package");
    }

    // An account-free phone with a single user gives "superadmin", an account or a further user
    // gives "normal", and a dump without a count gives "unknown".
    void accounts_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("mode");
        QTest::newRow("none") << fixture_text("android/dumpsys-account.none.android10-13.txt") << "superadmin";
        QTest::newRow("one, android 10-13") << fixture_text("android/dumpsys-account.one-account.android10-13.txt")
                                            << "normal";
        QTest::newRow("one, android 14") << fixture_text("android/dumpsys-account.one-account.android14.txt") << "normal";
        // The header holds the digits 0 and 13 before the count, so the number has to be read
        // after "Accounts:" and not from the first digits in the text.
        QTest::newRow("two") << QStringLiteral("User UserInfo{0:Owner:c13}:\n  Accounts: 2\n") << "normal";
        QTest::newRow("count on the next line") << QStringLiteral("  Accounts:\n  0\n") << "superadmin";
        // A missing count must stay apart from a count of zero, otherwise a phone that gave no
        // account list would pass as account-free.
        QTest::newRow("no count") << QStringLiteral("Can't find service: account\n") << "unknown";
        // This number does not fit in 64 bits. Qt's conversions return 0 on overflow, and taking
        // that 0 as the count would give "superadmin" instead of "normal".
        QTest::newRow("huge count") << QStringLiteral("Accounts: 99999999999999999999999\n") << "normal";
        // A second user refuses a device owner even without accounts; a work profile's account
        // sits in the second block, after the main user's "Accounts: 0".
        QTest::newRow("second user, no accounts") << written_fixture("dumpsys-account.two-users.android10-13.txt")
                                                  << "normal";
        QTest::newRow("work profile with an account") << written_fixture("dumpsys-account.work-profile.android10-13.txt")
                                                      << "normal";
    }
    void accounts()
    {
        QFETCH(QString, output);
        QFETCH(QString, mode);
        QCOMPARE(device_mode_key(mode_from_accounts(output)), mode);
    }

    // The flavours deviceowner and normal settle the mode alone, whatever the owner flag says.
    // With provisioning or no suffix the flag decides: owner gives "superadmin", not owner gives
    // "normal".
    void installed_mode_data()
    {
        QTest::addColumn<QString>("flavor");
        QTest::addColumn<bool>("owner");
        QTest::addColumn<QString>("mode");
        QTest::newRow("deviceowner, owner removed") << "deviceowner" << false << "superadmin";
        QTest::newRow("deviceowner, owner") << "deviceowner" << true << "superadmin";
        QTest::newRow("normal, owner") << "normal" << true << "normal";
        QTest::newRow("normal") << "normal" << false << "normal";
        QTest::newRow("provisioning, owner") << "provisioning" << true << "superadmin";
        QTest::newRow("provisioning") << "provisioning" << false << "normal";
        QTest::newRow("no suffix, owner") << "" << true << "superadmin";
        QTest::newRow("no suffix") << "" << false << "normal";
    }
    void installed_mode()
    {
        QFETCH(QString, flavor);
        QFETCH(bool, owner);
        QFETCH(QString, mode);
        QCOMPARE(device_mode_key(mode_for_installed_launcher(flavor, owner)), mode);
    }

    void display_texts_data()
    {
        QTest::addColumn<QStringList>("info"); // key, value, key, value...
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("details");
        QTest::newRow("before the first read") << QStringList{} << "SER1" << "Android ? (SDK ?)";
        QTest::newRow("full") << QStringList{"ro.product.brand", "google", "ro.product.model", "Pixel 7",
                                             "ro.build.version.release", "14", "ro.build.version.sdk", "34"}
                              << "google Pixel 7" << "Android 14 (SDK 34)";
        // A property that is present but empty is not the same as a missing one. The name falls
        // back to the serial in both cases, but "?" stands only for a missing key, so here the
        // details keep two spaces after "Android".
        QTest::newRow("empty properties") << QStringList{"ro.product.brand", "", "ro.product.model", "",
                                                         "ro.build.version.release", "", "ro.build.version.sdk", ""}
                                          << "SER1" << "Android  (SDK )";
        // Without a brand the name is the model alone, with no leading space.
        QTest::newRow("model only") << QStringList{"ro.product.model", "SM-G991B"} << "SM-G991B" << "Android ? (SDK ?)";
    }
    void display_texts()
    {
        QFETCH(QStringList, info);
        QFETCH(QString, name);
        QFETCH(QString, details);
        // The flat list is folded into pairs, so the eight strings of "full" become four entries.
        // A last key without a value would be dropped by the loop's condition.
        QMap<QString, QString> map;
        for (int i = 0; i + 1 < info.size(); i += 2)
            map.insert(info[i], info[i + 1]);
        QCOMPARE(device_display_name(map, QStringLiteral("SER1")), name);
        QCOMPARE(device_details_text(map), details);
    }
};

// No widgets are created here, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestInstallState)
#include "test_install_state.moc"
