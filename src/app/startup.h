#pragma once
#include "app/settings.h"
#include "bridge/release_names.h"

class QApplication;

// On Windows, declares the process system-DPI aware before any window exists; elsewhere nothing.
void declare_dpi_awareness();
// The light look with the blue accent for every widget without colours of its own.
void apply_light_look(QApplication& app);
// Asks the release catalog for the newest firmware and launcher versions, all three at the same
// time, and fixes the release names for the run. Falls back to the built-in names on any failure.
ReleaseNames discover_release_names(const Settings& settings, const Timings& timings);
// Settings of the demo build: offline, writing below `base_dir`.
Settings demo_settings(const QString& base_dir);
