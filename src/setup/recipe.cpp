/*
 * Turns a recipe's JSON document into a Recipe and back, and looks after the files recipes live
 * in. Loading takes the file's bytes, checks the JSON and then its format number, and pulls the
 * values through one Reader; a single test after the last value decides between a whole recipe and
 * a refusal line. Saving lays the known values over the document kept from the read and hands the
 * text to an atomic write. File names are derived from recipe names here, and a file's bytes give
 * the short fingerprint.
 */
#include "setup/recipe.h"
#include "bridge/package_name.h"
#include "app/log_file.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {
// Reading stops at the first value of the wrong kind; `bad` names its key.
struct Reader {
    // Later reads still run after a failure, they just cannot replace this key. Empty means no
    // failure so far, and recipe_from_json tests it once, after the last read.
    QString bad;

    // A missing or null object comes back empty, so the keys looked up in it count as absent: a
    // file without "grants" reads as all six grants off.
    QJsonObject object(const QJsonObject& parent, const QString& key)
    {
        const QJsonValue v = parent.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isObject())
            fail(key);
        // For a value of the wrong kind this gives an empty object, so the reads that depend on it
        // go on without a special case.
        return v.toObject();
    }
    QString text(const QJsonObject& o, const QString& key, const QString& fallback)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return fallback;
        if (!v.isString())
            fail(key);
        return v.toString();
    }
    bool flag(const QJsonObject& o, const QString& key)
    {
        return maybe_flag(o, key).value_or(false);
    }
    // Keeps "absent" apart from "false", which flag() folds together. A wrong kind also returns
    // nullopt, but it is recorded in `bad`, so the caller's final test tells the two apart.
    std::optional<bool> maybe_flag(const QJsonObject& o, const QString& key)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return std::nullopt;
        if (!v.isBool()) {
            fail(key);
            return std::nullopt;
        }
        return v.toBool();
    }
    QStringList list(const QJsonObject& o, const QString& key)
    {
        const QJsonValue v = o.value(key);
        if (v.isUndefined() || v.isNull())
            return {};
        if (!v.isArray()) {
            fail(key);
            return {};
        }
        QStringList out;
        for (const QJsonValue item : v.toArray()) {
            // One bad item drops the whole list: ["com.a", 5] fails the key and returns an empty
            // list, not "com.a" alone. An item of spaces only counts as bad too.
            if (!item.isString() || item.toString().trimmed().isEmpty()) {
                fail(key);
                return {};
            }
            // Stored trimmed, so packages() checks and passes on "com.a" for an item written as "
            // com.a ".
            out << item.toString().trimmed();
        }
        return out;
    }
    // Package ids go into the phone's shell: anything that is not one refuses the file.
    QStringList packages(const QJsonObject& o, const QString& key)
    {
        const QStringList out = list(o, key);
        for (const QString& p : out)
            if (!is_valid_package_name(p)) {
                fail(key);
                return {};
            }
        return out;
    }
    void fail(const QString& key)
    {
        // The first key wins: with a bad "mode" and a bad "disable", the message names "mode",
        // which is read earlier.
        if (bad.isEmpty())
            bad = key;
    }
};

QJsonArray to_array(const QStringList& list)
{
    QJsonArray a;
    for (const QString& s : list)
        a.append(s);
    return a;
}

// The remove matters because `o` starts as the object read from the file: without it, a value that
// has since been unset would be written back from the old document.
void put_maybe(QJsonObject& o, const QString& key, const std::optional<bool>& value)
{
    if (value)
        o.insert(key, *value);
    else
        o.remove(key);
}

QString refusal(const QString& label, const QString& why)
{
    return QStringLiteral("Recipe %1 not read: %2").arg(label, why);
}
} // namespace

bool Recipe::same_choices(const Recipe& o) const
{
    // Package lists compare in order, so the same packages in another order count as different
    // choices. `kept` is left out, so a difference in unknown keys alone does not count.
    return name == o.name && mode == o.mode && launcher_version == o.launcher_version && disable == o.disable
        && uninstall == o.uninstall && enable == o.enable && grants == o.grants && lockdown == o.lockdown
        && reboot == o.reboot;
}

RecipeLoad recipe_from_json(const QByteArray& bytes, const QString& file_label)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return {std::nullopt, refusal(file_label, QStringLiteral("the file is broken (%1 at byte %2)")
                                                      .arg(error.errorString()).arg(error.offset))};
    if (!doc.isObject())
        return {std::nullopt, refusal(file_label, QStringLiteral("the file is not a recipe"))};
    const QJsonObject root = doc.object();
    // The format is settled before the other keys, so a newer document is refused for its version
    // and not for some key whose kind has changed. Missing, text, 0 and -1 are all turned down as
    // "not a recipe".
    const QJsonValue format = root.value(QStringLiteral("format"));
    // A whole number only: 1.5 is no format this program wrote.
    if (!format.isDouble() || format.toDouble() != double(format.toInt()) || format.toInt() < 1)
        return {std::nullopt, refusal(file_label, QStringLiteral("the file is not a recipe (no \"format\")"))};
    if (format.toInt() > RECIPE_FORMAT)
        return {std::nullopt,
                refusal(file_label, QStringLiteral("it was saved in format %1 by a newer version of the program; "
                                                   "this version reads format %2")
                                        .arg(format.toInt())
                                        .arg(RECIPE_FORMAT))};

    Reader r;
    Recipe recipe;
    // The whole root is kept, known keys included; recipe_to_json overwrites those with the
    // current values.
    recipe.kept = root;
    recipe.name = r.text(root, QStringLiteral("name"), QString());
    // The fallback is the field's own default, so a file without "mode" is read as "superadmin".
    recipe.mode = r.text(root, QStringLiteral("mode"), recipe.mode);
    // A mode of the wrong kind arrives here as an empty string and fails a second time under the
    // same key, which changes nothing.
    if (recipe.mode != QLatin1String("superadmin") && recipe.mode != QLatin1String("normal"))
        r.fail(QStringLiteral("mode"));
    recipe.launcher_version = r.text(root, QStringLiteral("launcher_version"), recipe.launcher_version);
    const QJsonObject apps = r.object(root, QStringLiteral("apps"));
    recipe.disable = r.packages(apps, QStringLiteral("disable"));
    recipe.uninstall = r.packages(apps, QStringLiteral("uninstall"));
    recipe.enable = r.packages(apps, QStringLiteral("enable"));
    const QJsonObject grants = r.object(root, QStringLiteral("grants"));
    recipe.grants.home = r.flag(grants, QStringLiteral("home"));
    recipe.grants.overlay = r.flag(grants, QStringLiteral("overlay"));
    recipe.grants.battery = r.flag(grants, QStringLiteral("battery"));
    recipe.grants.alarm = r.flag(grants, QStringLiteral("alarm"));
    recipe.grants.accessibility = r.flag(grants, QStringLiteral("accessibility"));
    recipe.grants.autostart = r.flag(grants, QStringLiteral("autostart"));
    const QJsonObject lock = r.object(root, QStringLiteral("lockdown"));
    RecipeLockdown& l = recipe.lockdown;
    l.settings_app_disabled = r.maybe_flag(lock, QStringLiteral("settings_app_disabled"));
    l.stock_launchers_disabled = r.maybe_flag(lock, QStringLiteral("stock_launchers_disabled"));
    l.status_bar_hidden = r.maybe_flag(lock, QStringLiteral("status_bar_hidden"));
    l.safe_mode_blocked = r.maybe_flag(lock, QStringLiteral("safe_mode_blocked"));
    // In the document these three sit one level deeper, under "lockdown", while RecipeLockdown
    // holds them flat. recipe_to_json has to rebuild the same nesting.
    const QJsonObject restrictions = r.object(lock, QStringLiteral("restrictions"));
    l.no_factory_reset = r.maybe_flag(restrictions, QStringLiteral("no_factory_reset"));
    l.no_add_user = r.maybe_flag(restrictions, QStringLiteral("no_add_user"));
    l.no_install_apps = r.maybe_flag(restrictions, QStringLiteral("no_install_apps"));
    recipe.reboot = r.flag(root, QStringLiteral("reboot"));
    // The half-filled recipe is dropped here if a single value was wrong, so a caller gets a
    // complete recipe or none.
    if (!r.bad.isEmpty())
        return {std::nullopt, refusal(file_label, QStringLiteral("the file is broken (\"%1\" holds a wrong value)").arg(r.bad))};
    return {recipe, QString()};
}

QByteArray recipe_to_json(const Recipe& recipe)
{
    // Start from the document as read, so that keys of a later version survive, at every level.
    QJsonObject root = recipe.kept;
    // Replaces the number that was read, so a saved recipe carries the format of the program that
    // wrote it.
    root.insert(QStringLiteral("format"), RECIPE_FORMAT);
    root.insert(QStringLiteral("name"), recipe.name);
    root.insert(QStringLiteral("mode"), recipe.mode);
    root.insert(QStringLiteral("launcher_version"), recipe.launcher_version);

    // toObject() returns a copy, so each nested object is taken out, changed and inserted again;
    // without the insert the changes would be lost. For a new recipe the copy is simply empty.
    QJsonObject apps = root.value(QStringLiteral("apps")).toObject();
    apps.insert(QStringLiteral("disable"), to_array(recipe.disable));
    apps.insert(QStringLiteral("uninstall"), to_array(recipe.uninstall));
    apps.insert(QStringLiteral("enable"), to_array(recipe.enable));
    root.insert(QStringLiteral("apps"), apps);

    QJsonObject grants = root.value(QStringLiteral("grants")).toObject();
    const RecipeGrants& g = recipe.grants;
    grants.insert(QStringLiteral("home"), g.home);
    grants.insert(QStringLiteral("overlay"), g.overlay);
    grants.insert(QStringLiteral("battery"), g.battery);
    grants.insert(QStringLiteral("alarm"), g.alarm);
    grants.insert(QStringLiteral("accessibility"), g.accessibility);
    grants.insert(QStringLiteral("autostart"), g.autostart);
    root.insert(QStringLiteral("grants"), grants);

    QJsonObject lock = root.value(QStringLiteral("lockdown")).toObject();
    const RecipeLockdown& l = recipe.lockdown;
    put_maybe(lock, QStringLiteral("settings_app_disabled"), l.settings_app_disabled);
    put_maybe(lock, QStringLiteral("stock_launchers_disabled"), l.stock_launchers_disabled);
    put_maybe(lock, QStringLiteral("status_bar_hidden"), l.status_bar_hidden);
    put_maybe(lock, QStringLiteral("safe_mode_blocked"), l.safe_mode_blocked);
    QJsonObject restrictions = lock.value(QStringLiteral("restrictions")).toObject();
    put_maybe(restrictions, QStringLiteral("no_factory_reset"), l.no_factory_reset);
    put_maybe(restrictions, QStringLiteral("no_add_user"), l.no_add_user);
    put_maybe(restrictions, QStringLiteral("no_install_apps"), l.no_install_apps);
    // Has to come before `lock` goes into the root, because the root receives a copy and would
    // miss a later change.
    lock.insert(QStringLiteral("restrictions"), restrictions);
    root.insert(QStringLiteral("lockdown"), lock);

    root.insert(QStringLiteral("reboot"), recipe.reboot);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

RecipeLoad load_recipe(const QString& path)
{
    // Messages name the file without its folders.
    const QString label = QFileInfo(path).fileName();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {std::nullopt, refusal(label, f.errorString())};
    return recipe_from_json(f.readAll(), label);
}

QString save_recipe(const QString& path, const Recipe& recipe)
{
    return write_text_atomically(path, QString::fromUtf8(recipe_to_json(recipe)));
}

// Each refused character becomes one "_": " ..A/B? " is trimmed to "..A/B?", becomes "..A_B_",
// then "__A_B_.json". Different names can meet in one file: "A/B" and "A:B" both give "A_B.json".
QString recipe_file_name(const QString& name)
{
    QString out;
    for (const QChar c : name.trimmed()) {
        // Windows refuses these in a file name; "/" is the folder separator everywhere.
        const bool refused = c.unicode() < 0x20 || QStringLiteral("<>:\"/\\|?*").contains(c);
        out += refused ? QChar(u'_') : c;
    }
    // Only the leading run of dots is replaced; "v1.2" keeps its dot.
    for (qsizetype i = 0; i < out.size() && out.at(i) == u'.'; ++i)
        out[i] = u'_';
    // Characters are replaced, not dropped, so this happens only for a name that is empty or all
    // white space.
    if (out.isEmpty())
        out = QStringLiteral("recipe");
    return out + QStringLiteral(".json");
}

QStringList recipe_files(const QString& folder)
{
    const QDir dir(folder);
    QStringList out;
    // A folder that does not exist lists as empty, so callers see it as "no recipes" and need no
    // check of their own.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        out << dir.filePath(name);
    return out;
}

QString recipe_fingerprint(const QByteArray& file_bytes)
{
    // Eight hex digits are the first four bytes of the hash. It covers the bytes, not the choices:
    // changing only the indentation gives another fingerprint.
    return QString::fromLatin1(QCryptographicHash::hash(file_bytes, QCryptographicHash::Sha256).toHex().left(8));
}
