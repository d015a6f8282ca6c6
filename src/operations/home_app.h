#pragma once
#include "operations/lockdown_rules.h"

#include <QString>

class Bridge;
class Phone;

// The app that answers the phone's Home button, as the phone reports it.
struct HomeApp {
    HomeKind kind = HomeKind::Nothing;
    // The package of an app that is not the launcher (HomeKind::Other); else as found or empty.
    QString package;
};

// Asks the phone which app is its home app (worker tasks only): the resolver first, the package
// dump when the resolver names none. Throws what the runner throws.
HomeApp read_home_app(Bridge& bridge, const Phone& phone);

// What became of making the launcher the phone's home app.
enum class HomeSetting {
    Set,     // the phone took it
    Refused, // the phone refused ("Error: Failed to set default home.",
             // tests/fixtures/android/cmd-package-set-home-activity.fail.txt)
    NotRun,  // the command did not run (the phone left, adb missing or timed out)
};

struct HomeSettingAnswer {
    HomeSetting outcome = HomeSetting::NotRun;
    // The refusal's reason, or why the command did not run; empty when set.
    QString line;
};

// Makes the launcher the phone's home app (worker tasks only; throws nothing).
HomeSettingAnswer make_launcher_home(Bridge& bridge, const Phone& phone);
