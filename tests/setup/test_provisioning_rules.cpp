// Judging the phone's answers during provisioning, on real outputs.
#include "bridge/release_names.h"
#include "bridge/launcher_app.h"
#include "setup/provisioning_rules.h"

#include <QFile>
#include <QTest>

namespace {
QString fixture(const QString& name)
{
    QString out;
    for (const QString& f : {name + ".txt", name + ".stderr.txt"}) {
        QFile file(QStringLiteral(BRENVO_FIXTURES_DIR "/android/") + f);
        if (file.open(QIODevice::ReadOnly))
            out += QString::fromUtf8(file.readAll());
    }
    if (out.isNull())
        qFatal("missing fixture %s", qPrintable(name));
    return out;
}
} // namespace

class TestProvisioningRules : public QObject {
    Q_OBJECT
private slots:
    void install_outputs_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("retry");
        QTest::newRow("success") << "adb-install.success.adb-modern" << true << false;
        QTest::newRow("verification failure 10-11") << "adb-install.verification-failure.android10-11" << false << true;
        QTest::newRow("bypass flag unknown on 12-13: no second retry") << "adb-install.bypass-flag.android12-13" << false << false;
        QTest::newRow("bypass flag accepted on 14") << "adb-install.bypass-flag.android14" << true << false;
        QTest::newRow("verification failure") << "adb-install.verification-failure" << false << true;
        QTest::newRow("missing split: no retry") << "adb-install.missing-split" << false << false;
        QTest::newRow("no device") << "adb-install.no-device.adb-modern" << false << false;
    }
    void install_outputs()
    {
        QFETCH(QString, file);
        const QString out = fixture(file);
        QTEST(install_succeeded(out), "ok");
        QTEST(install_needs_bypass_retry(out), "retry");
    }

    void set_device_owner_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("wizard_ok");
        QTest::newRow("ok 12-14") << fixture("dpm-set-device-owner.ok.android12-14") << int(DeviceOwnerOutcome::Set) << true;
        QTest::newRow("accounts 12-14") << fixture("dpm-set-device-owner.accounts.android12-14")
                                        << int(DeviceOwnerOutcome::AccountsPresent) << false;
        QTest::newRow("accounts 10-11") << fixture("dpm-set-device-owner.accounts.android10-11")
                                        << int(DeviceOwnerOutcome::AccountsPresent) << false;
        QTest::newRow("already 12-14") << fixture("dpm-set-device-owner.already-set.android12-14")
                                       << int(DeviceOwnerOutcome::AlreadySet) << true;
        QTest::newRow("already 10-11") << fixture("dpm-set-device-owner.already-set.android10-11")
                                       << int(DeviceOwnerOutcome::AlreadySet) << true;
        QTest::newRow("account before already") << "Not allowed: ACCOUNT exists; device owner ALREADY set"
                                                << int(DeviceOwnerOutcome::AccountsPresent) << false;
        // A second user or a work profile (Android's DevicePolicyManagerService text; the
        // simulator prints it in full): "already" in it is no success.
        QTest::newRow("several users") << "java.lang.IllegalStateException: Not allowed to set the device owner because "
                                          "there are already several users on the device."
                                       << int(DeviceOwnerOutcome::SeveralUsers) << false;
        QTest::newRow("unknown admin") << fixture("dpm-set-device-owner.unknown-admin.android12-14")
                                       << int(DeviceOwnerOutcome::Failed) << false;
    }
    void set_device_owner()
    {
        QFETCH(QString, output);
        QTEST(int(judge_set_device_owner(output)), "outcome");
        QTEST(device_owner_step_succeeded(output), "wizard_ok");
    }

    void owner_after_already_answer()
    {
        QCOMPARE(owner_after_already(QString::fromLatin1(PACKAGE_NAME)), ExistingOwner::Launcher);
        QCOMPARE(owner_after_already(QString("com.example.kiosk")), ExistingOwner::OtherApp);
        QCOMPARE(owner_after_already(QString()), ExistingOwner::Unconfirmed);
        QCOMPARE(owner_after_already(std::nullopt), ExistingOwner::Unconfirmed);
    }

    void launch_data()
    {
        QTest::addColumn<int>("exit_code");
        QTest::addColumn<QString>("output");
        QTest::addColumn<bool>("ok");
        QTest::newRow("ok") << 0 << fixture("monkey-launch.ok") << true;
        QTest::newRow("no activities, exit 252") << 252 << fixture("monkey-launch.no-activities") << false;
        QTest::newRow("Error word, exit 0") << 0 << "Error: something" << false;
    }
    void launch()
    {
        QFETCH(int, exit_code);
        QFETCH(QString, output);
        QTEST(launch_succeeded(exit_code, output), "ok");
    }

    void apk_sources()
    {
        QCOMPARE(version_from_menu("v4.2.0"), QString("4.2.0"));
        QCOMPARE(version_from_menu("vv1.0.0"), QString("1.0.0"));
        QCOMPARE(version_from_menu("Latest"), QString("Latest"));
        const ApkSource latest = apk_source("Latest", "https://x/dir/", "https://x/latest.apk", "latest.apk", super_admin_apk_filename);
        QCOMPARE(latest.url, QString("https://x/latest.apk"));
        QCOMPARE(latest.file_name, QString("latest.apk"));
        QCOMPARE(apk_source("", "d/", "u", "f", super_admin_apk_filename).file_name, QString("f"));
        const ApkSource v = apk_source("4.10.0", "https://x/dir/", "u", "f", super_admin_apk_filename);
        QCOMPARE(v.url, QString("https://x/dir/superadminmainv4.10.0.apk"));
        QCOMPARE(v.file_name, QString("superadminmainv4.10.0.apk"));
        QCOMPARE(apk_source("1.2.3", "d/", "u", "f", normal_apk_filename).file_name, QString("brenvolauncherv1.2.3.apk"));
        QCOMPARE(first_chars(QString(150, 'x')).size(), 100);
    }
};

QTEST_MAIN(TestProvisioningRules)
#include "test_provisioning_rules.moc"
