#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// A kiosk recipe: the set of choices a finished phone was captured with, kept as a small JSON
// document in the data folder's "recipes" folder and applied to other phones on request. A
// recipe is a document the technician saves and picks: nothing reads one at start.

inline constexpr int RECIPE_FORMAT = 1;

// The launcher's grants as the Permissions page gives them. Off means "leave as it is": a
// recipe never takes a grant away.
struct RecipeGrants {
    bool home = false;          // the launcher made the home app
    bool overlay = false;       // SYSTEM_ALERT_WINDOW
    bool battery = false;       // battery optimisation off (device-idle whitelist)
    bool alarm = false;         // SCHEDULE_EXACT_ALARM
    bool accessibility = false; // switched on by a person on the phone
    bool autostart = false;     // the makers' auto-start screens, by a person on the phone
    bool operator==(const RecipeGrants&) const = default;
};

// The lock-down; an absent entry is "not read" (left to the technician) and is not applied.
struct RecipeLockdown {
    std::optional<bool> settings_app_disabled;
    std::optional<bool> stock_launchers_disabled;
    std::optional<bool> status_bar_hidden;
    // Super Admin mode only.
    std::optional<bool> safe_mode_blocked;
    std::optional<bool> no_factory_reset;
    std::optional<bool> no_add_user;
    std::optional<bool> no_install_apps;
    bool operator==(const RecipeLockdown&) const = default;
};

struct Recipe {
    QString name;
    QString mode = QStringLiteral("superadmin"); // "superadmin" or "normal"
    QString launcher_version = QStringLiteral("Latest");
    QStringList disable;
    QStringList uninstall; // for user 0, data kept
    QStringList enable;
    RecipeGrants grants;
    RecipeLockdown lockdown;
    bool reboot = false;
    // The document as it was read: keys this version does not know are written back unchanged.
    QJsonObject kept;

    bool super_admin() const { return mode == QLatin1String("superadmin"); }
    // The values, without the kept document.
    bool same_choices(const Recipe& other) const;
};

struct RecipeLoad {
    std::optional<Recipe> recipe;
    QString error; // the one line that says why nothing was read; empty on success
};

// Reads a recipe from its document. A newer format, a document that is not JSON, or one whose
// known keys hold the wrong kinds of values is refused with a line naming `file_label`.
RecipeLoad recipe_from_json(const QByteArray& bytes, const QString& file_label);
QByteArray recipe_to_json(const Recipe& recipe);

RecipeLoad load_recipe(const QString& path);
// Writes the recipe whole or not at all; empty on success, else the reason.
QString save_recipe(const QString& path, const Recipe& recipe);

// The file a recipe of this name is saved as inside the recipes folder: the name with the
// characters file systems refuse (and leading dots) replaced by "_", plus ".json".
QString recipe_file_name(const QString& name);
// The recipe files of a folder, sorted by name.
QStringList recipe_files(const QString& folder);
// The first 8 hex digits of the SHA-256 of the recipe's file as saved, naming the exact
// version a phone got in the report.
QString recipe_fingerprint(const QByteArray& file_bytes);
