#pragma once
#include "setup/recipe.h"
#include "setup/recipe_apply.h"

#include <QMap>
#include <QSet>
#include <QString>

// Reading a finished phone into a recipe, without widgets: what the phone reports becomes the
// recipe's values, and what it cannot report is marked so the editor shows it "not read".

// The fields of a capture that can be missing, as the editor names them.
enum class CaptureField {
    Mode,
    Version,
    Apps,
    Home,
    Overlay,
    Battery,
    Alarm,
    Accessibility,
    AutoStart,
};

struct RecipeCapture {
    Recipe recipe;
    QString model;   // ro.product.model; the recipe's name starts as it
    QString release; // "14"
    // A display name per package of the recipe's app lists (the launcher's label, else one made
    // from the id).
    QMap<QString, QString> app_names;
    // What the phone did not report; the lock-down's are its empty optionals.
    QSet<CaptureField> not_read;
};

// Reads the phone through `call` (throws as the call does: a phone that leaves ends the capture).
// The Settings app and the stock launchers go to the lock-down, not to the app lists, and the
// launcher itself is never listed. Super Admin entries are read only on a phone in that mode.
RecipeCapture capture_recipe(const PhoneCall& call);
