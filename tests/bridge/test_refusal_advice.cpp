// The advice added to a phone's refusal, on the answers phones print.
#include "bridge/package_answers.h"
#include "bridge/refusal_advice.h"
#include "support/fixture_text.h"

#include <QTest>

// Checks the two steps from a phone's raw answer to the text shown to the user:
// known_refusal_line() picks one line out of the whole answer, and refusal_advice() turns that
// line into a sentence of help. explained_refusal() joins both, or returns the caller's own text
// if the answer holds no known refusal. One table covers answers that must be explained, the other
// those that must fall through. The tests keep no state; their input comes from fixture files.
class TestRefusalAdvice : public QObject {
    Q_OBJECT
private slots:
    // Each recorded answer: the line picked out of the whole answer and the advice's gist.
    void recorded_answers_data()
    {
        QTest::addColumn<QString>("answer");
        // The complete line, with adb's prefix and the text in brackets, not just the error code.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("gist"); // a few words the advice must hold
        // Puts the standard output of one install in front of the refusal named by the row, so the
        // line has to be found behind progress text. The same first part serves each row that uses
        // this helper.
        const auto install = [](const QString& name) {
            // adb install prints its progress on stdout and the refusal on stderr; callers test the
            // combined output.
            return fixture_text("android/adb-install.missing-split.txt") +
                   fixture_text("android/adb-install." + name + ".handwritten.stderr.txt");
        };
        // The text after the code, up to the closing bracket, belongs to the line and must not be
        // cut off.
        QTest::newRow("signed differently") << install("update-incompatible")
            << "adb: failed to install app.apk: Failure [INSTALL_FAILED_UPDATE_INCOMPATIBLE: Existing package "
               "com.example.app signatures do not match newer version; ignoring!]"
            << "uninstall the old one first";
        QTest::newRow("downgrade") << install("version-downgrade")
            << "adb: failed to install app.apk: Failure [INSTALL_FAILED_VERSION_DOWNGRADE: Downgrade detected: Update "
               "version code 5 is older than current 7]"
            << "newer version";
        QTest::newRow("storage") << install("insufficient-storage")
            << "adb: failed to install app.apk: Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]" << "free some space";
        // The gist includes the quotation marks, so the advice has to name the setting as the
        // phone shows it.
        QTest::newRow("install via USB") << install("user-restricted")
            << "adb: failed to install app.apk: Failure [INSTALL_FAILED_USER_RESTRICTED: Install canceled by user]"
            << "\"Install via USB\" must be switched on in Developer options";
        QTest::newRow("test only") << install("test-only")
            << "adb: failed to install app.apk: Failure [INSTALL_FAILED_TEST_ONLY: Failed to install test-only apk. "
               "Did you forget to add -t?]"
            << "test-only build";
        // The code appears twice in this line; it must still give one line and one advice.
        QTest::newRow("ABI") << install("no-matching-abis")
            << "adb: failed to install app.apk: Failure [INSTALL_FAILED_NO_MATCHING_ABIS: "
               "INSTALL_FAILED_NO_MATCHING_ABIS: Failed to extract native libraries, res=-113]"
            << "processor";
        QTest::newRow("older SDK") << install("older-sdk")
            << "adb: failed to install app.apk: Failure [INSTALL_FAILED_OLDER_SDK: Failed parse during "
               "installPackageLI: /data/app/vmdl1234567.tmp/base.apk (at Binary XML file line #7): Requires newer "
               "sdk version #34 (current version is #29)]"
            << "newer Android version";
        // Has its own recorded output and error text instead of the helper's, and another file
        // name in adb's prefix.
        QTest::newRow("deprecated SDK, recorded")
            << fixture_text("android/adb-install.deprecated-sdk.android14.txt") +
                   fixture_text("android/adb-install.deprecated-sdk.android14.stderr.txt")
            << "adb: failed to install legacy.apk: Failure [INSTALL_FAILED_DEPRECATED_SDK_VERSION: App package must "
               "target at least SDK version 23, but found 22]"
            << "newer build";
        // pm's answers have no adb prefix, so here the line begins with Failure itself.
        QTest::newRow("device owner protects it") << fixture_text("android/pm-uninstall.device-owner-app.txt")
            << "Failure [DELETE_FAILED_DEVICE_POLICY_MANAGER]" << "device owner or device admin";
        QTest::newRow("system app") << fixture_text("android/pm-uninstall.system-app-all-users.txt")
            << "Failure [DELETE_FAILED_INTERNAL_ERROR]" << "disable it instead";
        QTest::newRow("uninstall restricted") << fixture_text("android/pm-uninstall.user-restricted.handwritten.txt")
            << "Failure [DELETE_FAILED_USER_RESTRICTED]" << "forbids uninstalling";
        // For a Java exception the line is the one with the class and message; the advice depends
        // on that message, as there is no code in brackets.
        QTest::newRow("protected package")
            << fixture_text("android/pm-disable-user.protected.android12-14.handwritten.stderr.txt")
            << "java.lang.SecurityException: Shell cannot change component state for com.android.settings/null to 3"
            << "switched on or off";
        // This row and the next expect the same line and advice from the answers of different
        // Android versions.
        QTest::newRow("unknown package, Android 10")
            << fixture_text("android/pm-disable-user.unknown-package.android10.stderr.txt")
            << "java.lang.IllegalArgumentException: Unknown package: com.example.missing" << "refresh the app list";
        QTest::newRow("unknown package, Android 12-14")
            << fixture_text("android/pm-disable-user.unknown-package.android12-14.stderr.txt")
            << "java.lang.IllegalArgumentException: Unknown package: com.example.missing" << "refresh the app list";
        // The Android 12-14 text in the next row differs by a full stop at the end. Both lines are
        // kept as printed and lead to the same advice, so the match must not depend on that stop.
        QTest::newRow("accounts, Android 10-11")
            << fixture_text("android/dpm-set-device-owner.accounts.android10-11.stderr.txt")
            << "java.lang.IllegalStateException: Not allowed to set the device owner because there are already some "
               "accounts on the device"
            << "Remove every account";
        QTest::newRow("accounts, Android 12-14")
            << fixture_text("android/dpm-set-device-owner.accounts.android12-14.stderr.txt")
            << "java.lang.IllegalStateException: Not allowed to set the device owner because there are already some "
               "accounts on the device."
            << "Remove every account";
        QTest::newRow("several users")
            << fixture_text("android/dpm-set-device-owner.several-users.android12-14.handwritten.stderr.txt")
            << "java.lang.IllegalStateException: Not allowed to set the device owner because there are already "
               "several users on the device."
            << "work profile";
        // Must not be mixed up with the accounts and users rows: it also speaks of setting the
        // device owner but needs different advice.
        QTest::newRow("owner already set, Android 10-11")
            << fixture_text("android/dpm-set-device-owner.already-set.android10-11.stderr.txt")
            << "java.lang.IllegalStateException: Trying to set the device owner, but device owner is already set."
            << "already device owner";
        QTest::newRow("set up already")
            << fixture_text("android/dpm-set-device-owner.already-set-up.android12-14.handwritten.stderr.txt")
            << "java.lang.IllegalStateException: Cannot set the device owner if the device is already set-up"
            << "factory-reset";
    }
    void recorded_answers()
    {
        QFETCH(QString, answer);
        QFETCH(QString, line);
        QFETCH(QString, gist);
        // Compared as a whole, so a line that is cut short, trimmed differently or joined with its
        // neighbour fails.
        QCOMPARE(known_refusal_line(answer), line);
        // The advice is worked out from the picked line alone, without the rest of the answer.
        const QString advice = refusal_advice(line);
        QVERIFY2(advice.contains(gist), qPrintable(advice));
        // One sentence, no line break: it shares the status bar's one line with the phone's line.
        QVERIFY(!advice.contains(QLatin1Char('\n')));
        // The full stop closes the sentence, since the advice is the last part of the joined text.
        QVERIFY(advice.endsWith(QLatin1Char('.')));
        // The shape is the phone's line, a dash between spaces, then the advice. The fallback
        // passed in must not appear when the refusal is known.
        QCOMPARE(explained_refusal(answer, "unused"), line + QString::fromUtf8(" \u2014 ") + advice);
    }

    // Answers with no known refusal keep what the caller showed before.
    void unknown_answers_keep_their_text_data()
    {
        QTest::addColumn<QString>("answer");
        // A Failure line alone is not enough to get advice; this one has to stay unknown here.
        QTest::newRow("missing split, reported on its own") << fixture_text("android/adb-install.missing-split.stderr.txt");
        QTest::newRow("not installed for the user")
            << fixture_text("android/pm-uninstall-k-user0.not-installed-for-user.txt");
        QTest::newRow("unknown admin") << fixture_text("android/dpm-set-device-owner.unknown-admin.android11.stderr.txt");
        // Words printed by a successful install must not be taken for a refusal.
        QTest::newRow("success") << fixture_text("android/adb-install.success.adb-modern.txt");
        QTest::newRow("empty") << QString();
    }
    void unknown_answers_keep_their_text()
    {
        QFETCH(QString, answer);
        // No known line means an empty string, which is also the result for an empty answer.
        QVERIFY(known_refusal_line(answer).isEmpty());
        // The caller's text comes back unchanged, with no dash and no advice added.
        QCOMPARE(explained_refusal(answer, "Failed as before"), QString("Failed as before"));
    }
};

QTEST_MAIN(TestRefusalAdvice)
#include "test_refusal_advice.moc"
