// Judging the phone's answers during provisioning, on real outputs.
#include "bridge/release_names.h"
#include "bridge/launcher_app.h"
#include "operations/app_launch.h"
#include "operations/device_owner_rules.h"
#include "setup/provisioning_rules.h"
#include "bridge/package_answers.h"
#include "support/phone_answer.h"

#include <QFile>
#include <QTest>

namespace {
// The phone's answer as the wizard gets it: exit status as the fixture index gives it.
ProcessResult answer_of(const QString& name, int exit_code)
{
    // Table rows carry bare fixture names; the folder is added here, so "monkey-launch.ok" is
    // asked for as "android/monkey-launch.ok".
    return phone_answer("android/" + name, exit_code);
}

// Unlike answer_of, this gives text alone, so the table's row picks the exit status and the test
// picks the stream the text arrives on.
QString fixture(const QString& name)
{
    QString out;
    // Output comes first, then error text, joined into one string. A name that does not open is
    // skipped, because one of the two is enough.
    for (const QString& f : {name + ".txt", name + ".stderr.txt"}) {
        QFile file(QStringLiteral(BRENVO_FIXTURES_DIR "/android/") + f);
        if (file.open(QIODevice::ReadOnly))
            out += QString::fromUtf8(file.readAll());
    }
    // The string is still null when nothing was read under either name. qFatal ends the whole test
    // program, so a mistyped name cannot pass as a phone that said nothing.
    if (out.isNull())
        qFatal("missing fixture %s", qPrintable(name));
    return out;
}
} // namespace

// Qt Test runs each private slot. One with a partner ending in _data runs once per row of that
// table, QFETCH reading the row's values and QTEST comparing a result with the named column.
class TestProvisioningRules : public QObject {
    Q_OBJECT
private slots:
    // "ok" and "retry" are separate verdicts on one answer and are never both true; both false
    // means a refusal that a retry with the bypass would not cure.
    void install_outputs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("retry");
        QTest::newRow("success") << "adb-install.success.adb-modern" << 0 << true << false;
        QTest::newRow("verification failure 10-11") << "adb-install.verification-failure.android10-11" << 1 << false << true;
        // This answers an attempt that already carried the bypass flag. Asking for a retry here
        // would send a caller round the same refusal again.
        QTest::newRow("bypass flag unknown on 12-13: no second retry") << "adb-install.bypass-flag.android12-13" << 1 << false << false;
        QTest::newRow("bypass flag accepted on 14") << "adb-install.bypass-flag.android14" << 0 << true << false;
        QTest::newRow("verification failure") << "adb-install.verification-failure" << 1 << false << true;
        // Same text as the row above, only the exit status differs, and the verdicts must not
        // change: exit 0 alone does not prove an install.
        QTest::newRow("verification failure, old bridge's exit 0") << "adb-install.verification-failure" << 0 << false << true;
        QTest::newRow("missing split: no retry") << "adb-install.missing-split" << 1 << false << false;
        QTest::newRow("no device") << "adb-install.no-device.adb-modern" << 1 << false << false;
    }
    void install_outputs()
    {
        QFETCH(QString, file);
        QFETCH(int, exit_code);
        const ProcessResult r = answer_of(file, exit_code);
        QTEST(install_accepted(r), "ok");
        QTEST(install_needs_bypass_retry(r), "retry");
    }

    // adb repeats the APK's path in its refusal; a name with "Success" in it is no success, and a
    // path naming the verification code asks for no retry.
    void echoed_paths_are_not_the_phones_words()
    {
        const ProcessResult r{1, "Performing Streamed Install\n",
                              "adb: failed to install /tmp/SuccessPlanner.apk: Failure [INSTALL_FAILED_INVALID_APK: x]\n"};
        QVERIFY(!install_accepted(r));
        QVERIFY(!install_needs_bypass_retry(r));
        // The expected value goes through first_chars too, so the check holds whether or not this
        // answer is long enough to be cut.
        QCOMPARE(refused_text(r), first_chars(r.combined()));
        // With both streams empty there is nothing to quote, so a fixed sentence stands in for a
        // blank reason.
        QCOMPARE(refused_text(ProcessResult{0, QString(), QString()}), QString("no answer from the phone"));
    }

    // The outcome travels as int, so the enum needs no metatype declaration to be a column.
    // "wizard_ok" is kept apart from it because two outcomes, Set and AlreadySet, let the wizard
    // go on.
    void set_device_owner_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("wizard_ok");
        QTest::newRow("ok 12-14") << fixture("dpm-set-device-owner.ok.android12-14") << 0 << int(DeviceOwnerOutcome::Set) << true;
        QTest::newRow("ok 10-11") << fixture("dpm-set-device-owner.ok.android10-11") << 0 << int(DeviceOwnerOutcome::Set) << true;
        QTest::newRow("accounts 12-14") << fixture("dpm-set-device-owner.accounts.android12-14") << 255
                                        << int(DeviceOwnerOutcome::AccountsPresent) << false;
        QTest::newRow("accounts 10-11") << fixture("dpm-set-device-owner.accounts.android10-11") << 255
                                        << int(DeviceOwnerOutcome::AccountsPresent) << false;
        // A refusal with exit 255 that still passes the step: the phone has an owner already.
        // Which app that is gets settled separately, by owner_after_already.
        QTest::newRow("already 12-14") << fixture("dpm-set-device-owner.already-set.android12-14") << 255
                                       << int(DeviceOwnerOutcome::AlreadySet) << true;
        QTest::newRow("already 10-11") << fixture("dpm-set-device-owner.already-set.android10-11") << 255
                                       << int(DeviceOwnerOutcome::AlreadySet) << true;
        // Both words are present, in capitals, so the match must ignore case and accounts must
        // win. Android's own accounts refusal says "already some accounts"; testing "already"
        // first would turn it into a success.
        QTest::newRow("account before already") << "Not allowed: ACCOUNT exists; device owner ALREADY set" << 255
                                                << int(DeviceOwnerOutcome::AccountsPresent) << false;
        // A second user or a work profile (Android's DevicePolicyManagerService text; the
        // simulator prints it in full): "already" in it is no success.
        QTest::newRow("several users") << "java.lang.IllegalStateException: Not allowed to set the device owner because "
                                          "there are already several users on the device."
                                       << 255 << int(DeviceOwnerOutcome::SeveralUsers) << false;
        QTest::newRow("unknown admin") << fixture("dpm-set-device-owner.unknown-admin.android12-14") << 255
                                       << int(DeviceOwnerOutcome::Failed) << false;
        // An old bridge answers a refusal with exit 0, and a stream cut short says nothing.
        QTest::newRow("exit-0 refusal") << "\nException occurred while executing 'set-device-owner':\n"
                                           "java.lang.SecurityException: Neither user 2000 nor current process has "
                                           "android.permission.MANAGE_DEVICE_ADMINS.\n"
                                        << 0 << int(DeviceOwnerOutcome::Failed) << false;
        // A success line does not outweigh an error line in the same answer, even with exit 0.
        QTest::newRow("success line with a refusal") << "Success: Device owner set to package a/.B\nError: x\n" << 0
                                                     << int(DeviceOwnerOutcome::Failed) << false;
        // Silence with exit 0 is a failure: success has to be stated by the phone.
        QTest::newRow("empty answer") << QString() << 0 << int(DeviceOwnerOutcome::Failed) << false;
    }
    void set_device_owner()
    {
        QFETCH(QString, output);
        QFETCH(int, exit_code);
        // The text goes to the output stream on exit 0 and to the error stream otherwise. The
        // judge therefore has to find refusals in either: the "exit-0 refusal" row arrives as
        // output, the 255 rows as error text.
        const ProcessResult r{exit_code, exit_code == 0 ? output : QString(), exit_code == 0 ? QString() : output};
        QTEST(int(judge_set_device_owner(r)), "outcome");
        QTEST(device_owner_step_succeeded(r), "wizard_ok");
    }

    void owner_after_already_answer()
    {
        QCOMPARE(owner_after_already(QString::fromLatin1(PACKAGE_NAME)), ExistingOwner::Launcher);
        QCOMPARE(owner_after_already(QString("com.example.kiosk")), ExistingOwner::OtherApp);
        // An owner read as empty and one not read at all both stay Unconfirmed; neither may be
        // taken for another app.
        QCOMPARE(owner_after_already(QString()), ExistingOwner::Unconfirmed);
        QCOMPARE(owner_after_already(std::nullopt), ExistingOwner::Unconfirmed);
    }

    void launch_data()
    {
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << 0 << "monkey-launch.ok" << true;
        QTest::newRow("no activities, exit 252") << 252 << "monkey-launch.no-activities" << false;
        // The text of the row above with exit 0: the launch must be judged by what monkey printed,
        // not by its status alone.
        QTest::newRow("no activities, exit 0") << 0 << "monkey-launch.no-activities" << false;
    }
    void launch()
    {
        QFETCH(int, exit_code);
        // QFETCH declares a local variable named after the column, so inside this method "fixture"
        // is the row's text and hides the helper function of that name.
        QFETCH(QString, fixture);
        QTEST(launch_succeeded(answer_of(fixture, exit_code)), "ok");
        // Not tied to the table, so it repeats for each row: an injected event on one stream does
        // not make up for an error on the other.
        QVERIFY(!launch_succeeded(ProcessResult{0, "Events injected: 1\n", "Error: something\n"}));
    }

    void apk_sources()
    {
        QCOMPARE(version_from_menu("v4.2.0"), QString("4.2.0"));
        // Every leading "v" goes, not just one, while "Latest" below passes through unchanged.
        QCOMPARE(version_from_menu("vv1.0.0"), QString("1.0.0"));
        QCOMPARE(version_from_menu("Latest"), QString("Latest"));
        // For "Latest" the fixed address and file name are used as given; the directory and the
        // naming function play no part.
        const ApkSource latest = apk_source("Latest", "https://x/dir/", "https://x/latest.apk", "latest.apk", super_admin_apk_filename);
        QCOMPARE(latest.url, QString("https://x/latest.apk"));
        QCOMPARE(latest.file_name, QString("latest.apk"));
        // An empty version is treated like "Latest".
        QCOMPARE(apk_source("", "d/", "u", "f", super_admin_apk_filename).file_name, QString("f"));
        // A numbered version ignores the fixed pair "u" and "f": the naming function turns 4.10.0
        // into superadminmainv4.10.0.apk, and the address is the directory, passed with its
        // closing slash, followed by that name.
        const ApkSource v = apk_source("4.10.0", "https://x/dir/", "u", "f", super_admin_apk_filename);
        QCOMPARE(v.url, QString("https://x/dir/superadminmainv4.10.0.apk"));
        QCOMPARE(v.file_name, QString("superadminmainv4.10.0.apk"));
        // The naming function passed in decides which build is fetched; the version only fills in
        // the number.
        QCOMPARE(apk_source("1.2.3", "d/", "u", "f", normal_apk_filename).file_name, QString("brenvolauncherv1.2.3.apk"));
        // 150 characters come back as exactly 100, so no ellipsis is added beyond the limit.
        QCOMPARE(first_chars(QString(150, 'x')).size(), 100);
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included after the class is
// complete, or the program does not link.
QTEST_MAIN(TestProvisioningRules)
#include "test_provisioning_rules.moc"
