#pragma once
#include "app/settings.h"
#include "core/activity_log.h"
#include "core/progress.h"
#include "core/task_runner.h"

#include <QString>
#include <atomic>

// The folders the program keeps its files in, fixed at start.
struct DataPaths {
    QString asset_dir;
    QString base_dir;
    QString tools_dir;
    QString esptool_dir;
    QString firmware_path;
    QString backups_dir;
    QString icons_dir;

    // From the settings (app/data_dir.h decides an empty base_dir) and the firmware's file name.
    static DataPaths compute(const Settings& settings, const QString& firmware_filename);
};

// What runs apart from the window: settings, timings and folders, the activity log, the worker
// tasks, the progress of a long step and whether the tools were found. Built once at start on
// the UI thread and handed to the bridge, the device poll and the pages; a test builds it
// without any window.
class Services {
public:
    Services(Settings settings, Timings timings, const QString& firmware_filename);
    Services(const Services&) = delete;
    Services& operator=(const Services&) = delete;

    const Settings settings;
    const Timings timings;
    const DataPaths paths;
    ActivityLog log;
    TaskRunner tasks;
    Progress progress;

    // Written by worker tasks, read from any thread.
    std::atomic<bool> adb_ready{false};
    std::atomic<bool> esptool_ready{false};
    // A download of the Coinbox page (the flashing tool, a firmware) runs: the device poll waits.
    std::atomic<bool> coinbox_downloading{false};
};
