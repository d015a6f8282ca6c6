/*
 * Connects recipes to a real phone: it wraps the bridge as a PhoneCall, loads a recipe file, and
 * runs it to produce one report row. A run takes an already picked recipe, reads the phone's
 * properties through the bridge and hands the rest to apply_recipe.
 */
#include "setup/recipe_phone.h"
#include "bridge/bridge.h"

#include <QFile>
#include <QFileInfo>

PhoneCall bridge_phone_call(Bridge& bridge, const Phone& phone, int timeout_s)
{
    // The phone is copied into the call but the bridge is only referenced.
    return [&bridge, phone, timeout_s](const QStringList& args) { return bridge.run_adb(phone, args, timeout_s); };
}

// An SDK of 0 stands for unknown: "34\n" gives 34, while an empty text, "abc" or "-1" gives 0.
RecipeTarget recipe_target(const QString& sdk_text, const QString& release)
{
    bool ok = false;
    const int sdk = sdk_text.trimmed().toInt(&ok);
    return RecipeTarget{ok && sdk > 0 ? sdk : 0, release.trimmed()};
}

std::optional<PickedRecipe> pick_recipe(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2").arg(QFileInfo(path).fileName(), f.errorString());
        return std::nullopt;
    }
    // The same bytes are parsed and fingerprinted, so the fingerprint belongs to the values that
    // run even if the file is edited later.
    const QByteArray bytes = f.readAll();
    RecipeLoad load = recipe_from_json(bytes, QFileInfo(path).fileName());
    if (!load.recipe) {
        if (error)
            *error = load.error;
        return std::nullopt;
    }
    return PickedRecipe{std::move(*load.recipe), path, recipe_fingerprint(bytes)};
}

QString recipe_mode_text(const Recipe& recipe)
{
    return recipe.super_admin() ? QStringLiteral("Super Admin") : QStringLiteral("Normal");
}

RecipeReportRow run_recipe_on_phone(Bridge& bridge, const Phone& phone, const PickedRecipe& picked, const QString& usb_port,
                                    const RecipeProgress& progress)
{
    RecipeReportRow row;
    row.when = QDateTime::currentDateTime();
    row.serial = phone.serial();
    row.usb_port = usb_port;
    row.recipe_name = picked.recipe.name;
    row.recipe_fingerprint = picked.fingerprint;
    row.mode = recipe_mode_text(picked.recipe);
    // A property that cannot be read becomes an empty string, so it does not stop the run.
    auto prop = [&](const char* name) {
        return bridge.read_answer(phone, {QStringLiteral("shell"), QStringLiteral("getprop"), QString::fromLatin1(name)})
            .value_or(QString())
            .trimmed();
    };
    row.model = prop("ro.product.model");
    row.android = prop("ro.build.version.release");
    // The SDK text is turned into a number here, while the release is the one already stored in
    // the row.
    const RecipeOutcome outcome =
        apply_recipe(picked.recipe, recipe_target(prop("ro.build.version.sdk"), row.android), bridge_phone_call(bridge, phone), progress);
    row.stages = outcome.stages;
    row.result = outcome.text;
    return row;
}
