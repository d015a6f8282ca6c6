// What the program tells about this computer and its tools: Debian or Ubuntu from os-release,
// the advice for getting adb without the internet, and the adb version from "adb version".
#include "app/settings.h"
#include "bridge/adb_version.h"
#include "bridge/host_system.h"
#include "support/fixture_text.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Checks the functions that turn plain text and settings into what the user is told about the
// computer and its adb. Input comes from literal strings, stored samples of adb output and a
// temporary os-release file, so the outcome doesn't depend on the machine that runs the tests. The
// kind of host found from the settings is what selects the advice text, but each step is tested
// alone with fixed values. The tests share no state and can run in any order.
class TestHostSystem : public QObject {
    Q_OBJECT
private slots:
    void debian_like_data()
    {
        QTest::addColumn<QString>("os_release");
        QTest::addColumn<bool>("debian_like");
        QTest::newRow("Debian") << "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n"
                                   "VERSION_ID=\"12\"\nID=debian\n" << true;
        QTest::newRow("Ubuntu") << "NAME=\"Ubuntu\"\nVERSION_ID=\"24.04\"\nID=ubuntu\nID_LIKE=debian\n" << true;
        // ID_LIKE can hold several names separated by spaces, so the value has to be freed of its
        // quotes and split before it is compared.
        QTest::newRow("Linux Mint, built on both") << "NAME=\"Linux Mint\"\nID=linuxmint\nID_LIKE=\"ubuntu debian\"\n" << true;
        QTest::newRow("Raspberry Pi OS") << "ID=raspbian\nID_LIKE=debian\n" << true;
        QTest::newRow("quoted in single quotes") << "ID='debian'\n" << true;
        QTest::newRow("Fedora") << "NAME=\"Fedora Linux\"\nID=fedora\n" << false;
        QTest::newRow("openSUSE") << "ID=\"opensuse-tumbleweed\"\nID_LIKE=\"opensuse suse\"\n" << false;
        QTest::newRow("Arch") << "NAME=\"Arch Linux\"\nID=arch\n" << false;
        // Only ID and ID_LIKE decide. Searching the whole text for "debian" would wrongly accept
        // this one through NAME and VERSION_CODENAME.
        QTest::newRow("a name only mentioning debian") << "NAME=\"Not debian\"\nID=devuanish\nVERSION_CODENAME=debian\n" << false;
        QTest::newRow("empty file") << "" << false;
    }
    void debian_like()
    {
        QFETCH(QString, os_release);
        QTEST(os_release_is_debian_like(os_release), "debian_like");
    }

    // The os-release file is read only on Linux, from the path the settings give.
    void host_kind_reads_the_file_on_linux_only()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("os-release");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("ID=ubuntu\nID_LIKE=debian\n");
        // Closing flushes the text, so host_kind finds the complete file when it opens the path
        // itself.
        f.close();
        Settings s;
        s.os_release_path = path;
        // The system's name comes from the settings, so the Linux and Darwin cases can both be
        // tested on one machine.
        s.system_name = "Linux";
        QCOMPARE(host_kind(s), HostKind::DebianLinux);
        // The Debian-like file is still in place, so the name alone must lead to Other.
        s.system_name = "Darwin";
        QCOMPARE(host_kind(s), HostKind::Other);
        s.system_name = "Linux";
        s.os_release_path = dir.filePath("missing");
        // A missing file still leaves the system known as Linux, only without a distribution.
        QCOMPARE(host_kind(s), HostKind::Linux);
    }

    void adb_advice_fits_the_computer()
    {
        // Follows each of the three texts. The folder appears only in the advice to unpack by
        // hand; the Debian text names packages instead.
        const QString picks_up = "\nThe program picks it up by itself, without a restart.";
        QCOMPARE(adb_offline_advice(HostKind::DebianLinux, "/home/tech/.local/share/brenvo-device-manager"),
                 "Install it with: sudo apt install adb android-sdk-platform-tools-common" + picks_up);
        QCOMPARE(adb_offline_advice(HostKind::Linux, "/home/tech/.local/share/brenvo-device-manager"),
                 "Unpack the platform tools into /home/tech/.local/share/brenvo-device-manager" + picks_up);
        QCOMPARE(adb_offline_advice(HostKind::Other, "/Users/tech/Brenvo"), "Unpack the platform tools into /Users/tech/Brenvo" + picks_up);
    }

    void adb_version_from_its_answer_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("version");
        // The release comes first and the bridge's own version after it, although they are taken
        // from separate parts of the answer.
        QTest::newRow("Debian's 29.0.6") << fixture_text("android/adb-version.adb-29.0.6.txt")
                                         << "29.0.6-debian, Android Debug Bridge 1.0.41";
        QTest::newRow("platform tools on Linux") << fixture_text("android/adb-version.adb-modern.linux.txt")
                                                 << "35.0.2-12147458, Android Debug Bridge 1.0.41";
        QTest::newRow("Windows client") << fixture_text("android/adb-version.adb-modern.windows-host.txt")
                                        << "35.0.2-12147458, Android Debug Bridge 1.0.41";
        // Without a release only the bridge version is shown, with the word "version" left out;
        // the Revision line is not used in its place.
        QTest::newRow("old client without a release line") << "Android Debug Bridge version 1.0.36\nRevision 1:7.0.0+r33-2\n"
                                                            << "Android Debug Bridge 1.0.36";
        QTest::newRow("unknown shape: its first line") << "adb wrapper 2.1\nsomething else\n" << "adb wrapper 2.1";
        QTest::newRow("nothing said") << "" << "";
    }
    void adb_version_from_its_answer()
    {
        QFETCH(QString, output);
        QTEST(adb_version_text(output), "version");
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestHostSystem)
#include "test_host_system.moc"
