#pragma once
// A Coinbox page with the simulated flashing tool on PATH and a simulated board on
// board.port(), which the page's port scan finds (serial_dev_dir is the simulator's folder).
#include "support/esp_sim.h"
#include "support/test_app.h"
#include "coinbox/coinbox_page.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <functional>

struct CoinboxBench {
    QTemporaryDir state;
    EspSim board{state.path()};
    TestApp t;

    // `version` of the tool; `timeout_unit_ms` shortens the tool's time-outs (1000 = as given).
    // `adjust` changes the settings further; `port_count` is the number of ports the scan lists
    // (the board's and those a test adds to board.devDir()), and the board's must come first.
    bool start(const QString& version = QStringLiteral("4.11.0"), int timeout_unit_ms = 1000,
               const QString& site = QStringLiteral("http://127.0.0.1:9"),
               const std::function<void(Settings&)>& adjust = {}, int port_count = 1)
    {
        board.setVersion(version);
        board.setBlockDelay(0.01);
        board.activate();
        t.start([&](Settings& s, Timings& tm) {
            s = t.settings(site);
            s.serial_dev_dir = board.devDir();
            s.ch340_driver_site_url = site;
            s.cp210x_driver_site_url = site;
            tm.esptool_timeout_unit_ms = timeout_unit_ms;
            if (adjust)
                adjust(s);
        });
        if (!page().esp_port_combo)
            return false;
        // The page's own timers ask for the version and list the ports; a test starts after them.
        if (!t.wait_for_log(QStringLiteral("Found %1 serial port(s)").arg(port_count)))
            return false;
        // The version query answers on a worker task, on a loaded machine after the port list.
        if (!settle())
            return false;
        board.clearCalls();
        return page().get_selected_port() == board.port();
    }

    CoinboxPage& page() { return *t.app->coinbox; }
    // Waits until every worker task has ended.
    bool settle() { return t.wait_for([&] { return t.app->running_tasks() == 0; }, 30000); }
    // Waits until the last board operation has ended and its controls are live again: only
    // then may the next one start.
    bool idle() { return settle() && t.wait_for([&] { return !t.app->coinbox->board_busy; }); }
    QString status() const { return t.app->coinbox->esp_status_label->text(); }
};
