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
