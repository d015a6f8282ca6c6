#pragma once
#include "setup/recipe_apply.h"
#include "setup/recipe_report.h"

#include <optional>

class Bridge;
class Phone;

// The recipe's commands sent to `phone` through the bridge runner, which logs each command line
// and raises PhoneGone once the phone has left. `bridge` must outlive the returned call.
PhoneCall bridge_phone_call(Bridge& bridge, const Phone& phone, int timeout_s = 60);

// The phone's Android as the recipe needs it, from `getprop ro.build.version.sdk` and
// `ro.build.version.release` as read ("34", "14"); an SDK that is not a number is not known.
RecipeTarget recipe_target(const QString& sdk_text, const QString& release);

// A recipe file picked for a run: its values and the fingerprint of its bytes for the report.
struct PickedRecipe {
    Recipe recipe;
    QString path;
    QString fingerprint;
};
// Reads the file; absent, with the one line that says why in `error`, when it is refused.
std::optional<PickedRecipe> pick_recipe(const QString& path, QString* error);

// "Super Admin" / "Normal", as the report names the recipe's mode.
QString recipe_mode_text(const Recipe& recipe);

// Reads the phone's model and Android, runs the recipe on it and gives the report's row for it
// (dated now). Any thread; the bridge's runner logs every command.
RecipeReportRow run_recipe_on_phone(Bridge& bridge, const Phone& phone, const PickedRecipe& picked, const QString& usb_port,
                                    const RecipeProgress& progress = {});
