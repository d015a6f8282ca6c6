#pragma once
#include "setup/recipe_apply.h"

class Bridge;
class Phone;

// The recipe's commands sent to `phone` through the bridge runner, which logs each command line
// and raises PhoneGone once the phone has left. `bridge` must outlive the returned call.
PhoneCall bridge_phone_call(Bridge& bridge, const Phone& phone, int timeout_s = 60);

// The phone's Android as the recipe needs it, from `getprop ro.build.version.sdk` and
// `ro.build.version.release` as read ("34", "14"); an SDK that is not a number is not known.
RecipeTarget recipe_target(const QString& sdk_text, const QString& release);
