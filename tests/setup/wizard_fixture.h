#pragma once
// A simulated phone, a local web site and the program, ready for a wizard or an action.
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "support/test_http_server.h"
#include "bridge/bridge.h"

#include <QTemporaryDir>

struct ProvisioningRig {
    QTemporaryDir state;
    PhoneSim phone{state.path()};
    TestHttpServer site;
    TestApp t;
    QByteArray saved_path = qgetenv("PATH");

    // `profile`: "demo" (no accounts) or "demo-accounts".
    explicit ProvisioningRig(const QString& profile = QStringLiteral("demo"))
    {
        phone.makePhone(profile);
        phone.setServerRunning(true);
        phone.activate();
        t.start([this](Settings& s, Timings&) {
            s.product_site_url = site.base_url();
            s.platform_tools_site_url = TestHttpServer::closed_port_url();
        });
        t.app->bridge->check_adb();
        use_phone(*t.app, QStringLiteral("28141FDH2000AB"));
    }
    ~ProvisioningRig()
    {
        t.drain();
        qputenv("PATH", saved_path);
    }

    // Publishes a launcher APK at the address the wizard fetches when "Latest" is chosen.
    void publish_super_admin(const QByteArray& apk = "package=com.halvencor.brenvolauncher\nversion_name=4.2.0-deviceowner\n")
    {
        site.set_file("/programs/launcher/deviceowner/superadminmain.apk", apk);
    }
    void publish_normal(const QByteArray& apk = "package=com.halvencor.brenvolauncher\nversion_name=4.2.0-normal\n")
    {
        site.set_file("/programs/launcher/brenvolauncher.apk", apk);
    }
    // The calls the program made to the phone, without the device polls and without the
    // "-s 28141FDH2000AB" each must carry.
    QStringList calls() const { return phone.phoneCalls(QStringLiteral("28141FDH2000AB")); }
};
