#pragma once
// A simulated phone, a local HTTPS store and the program with its Apps page, ready for a load.
#include "apps/app_table_model.h"
#include "apps/apps_page.h"
#include "bridge/bridge.h"
#include "support/phone_sim.h"
#include "support/test_app.h"
#include "support/test_http_server.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

struct AppsRig {
    QTemporaryDir state;
    PhoneSim phone{state.path()};
    TestHttpServer store{TestHttpServer::Scheme::Https};
    TestApp t;
    QByteArray saved_path = qgetenv("PATH");
    // The serial the simulated phone of the profile is listed with.
    const QString serial;

    // `adb_unit_ms`: how long one second of a bridge time-out lasts (short ones for time-out tests);
    // `settle_ms`: the pauses inside operations (the wizards' wait, the device-owner re-check).
    explicit AppsRig(const QString& profile = QStringLiteral("demo"), int adb_unit_ms = 1000, int settle_ms = 2000)
        : serial(profile == QLatin1String("empty") ? QStringLiteral("SIM0001") : QStringLiteral("28141FDH2000AB"))
    {
        phone.makePhone(profile);
        phone.setServerRunning(true);
        phone.activate();
        t.start([this, adb_unit_ms, settle_ms](Settings& s, Timings& tm) {
            s.store_site_url = store.base_url();
            s.store_image_url = store.base_url();
            s.extra_ca_files = {store.ca_file()};
            tm.icon_pause_ms = 1;
            tm.adb_timeout_unit_ms = adb_unit_ms;
            tm.settle_ms = settle_ms;
        });
        t.app->bridge->check_adb();
        use_phone(*t.app, serial);
    }
    ~AppsRig()
    {
        t.drain();
        qputenv("PATH", saved_path);
    }

    AppsPage& page() { return *t.app->apps; }

    // Loads with `filter` and waits until the table shows the new list.
    bool load(const QString& filter)
    {
        const int before = int(t.log_messages().filter(QStringLiteral("Found ")).size());
        page().app_filter->setCurrentText(filter);
        page().load_apps();
        const bool done = TestApp::wait_for([&] { return t.log_messages().filter(QStringLiteral("Found ")).size() > before; }, 60000);
        QCoreApplication::processEvents();
        TestApp::wait_for([&] { return page().app_model->records().size() == t.app->session()->installed_apps.get().size(); }, 2000);
        return done;
    }
    // Waits for every worker task, then runs the posted closures.
    bool drain_and_show()
    {
        const bool done = t.drain();
        QCoreApplication::processEvents();
        return done;
    }
    void search(const QString& text) { page().search_var->setText(text); }

    int rows() const { return t.app->apps->app_proxy->rowCount(); }
    QString cell(int row, int column) const
    {
        return t.app->apps->app_proxy->index(row, column).data().toString();
    }
    // The shown rows' values of one column, in table order.
    QStringList column(int c) const
    {
        QStringList out;
        for (int r = 0; r < rows(); ++r)
            out << cell(r, c);
        return out;
    }
    // The calls the program made to the phone, without the device polls and without the
    // "-s {serial}" each must carry.
    QStringList calls() const { return phone.phoneCalls(serial); }
};
