/*
 * Turns the answers of a phone that is already set up into a recipe by sending read-only shell
 * commands through the caller's `call`. Four readers each fill their part of one shared
 * RecipeCapture, and what they cannot learn ends up in `not_read` or as an empty optional. The
 * mode has to be read before the lock-down, because the lock-down reader looks at both the mode
 * and its `not_read` mark. The judging of answers is shared with the code that applies recipes, so
 * both sides agree on what counts as on.
 */
#include "setup/recipe_capture.h"
#include "operations/app_listing.h"
#include "bridge/launcher_app.h"
#include "device/device_facts.h"
#include "device/install_state.h"
#include "setup/recipe_steps.h"

namespace {

// A switch as read: on, off, or absent when the phone did not say.
std::optional<bool> switch_of(Reading r)
{
    if (r == Reading::Matches)
        return true;
    if (r == Reading::Differs)
        return false;
    return std::nullopt;
}

// Two independent sources tell the mode: the flavour in the launcher's version name and the device
// owner. The mode goes unread only when there is no flavour and the policy command failed too.
void read_mode(RecipeCapture& c, const PhoneCall& call)
{
    const ProcessResult listed = call(launcher_cmd::is_installed());
    if (listed.exit_code != 0) {
        c.not_read << CaptureField::Mode << CaptureField::Version;
        return;
    }
    if (!launcher_listed(listed.combined())) {
        // No launcher on the reference phone: nothing tells the mode or the version.
        c.not_read << CaptureField::Mode << CaptureField::Version;
        return;
    }
    const ProcessResult dump = call(launcher_cmd::version());
    const QString version = dump.exit_code == 0 ? parse_version_name(dump.stdout_text) : QString();
    if (version.isEmpty())
        c.not_read << CaptureField::Version;
    else // "4.2.1-deviceowner": the flavour goes with the mode
        c.recipe.launcher_version = version.section(u'-', 0, 0);
    // The whole version string goes in here, suffix included, while the recipe keeps only the part
    // before the first dash: "4.2.1-deviceowner" is stored as "4.2.1".
    const QString flavor = flavor_of(version);
    const ProcessResult policy = call(launcher_cmd::device_policy());
    if (flavor.isEmpty() && policy.exit_code != 0) {
        c.not_read << CaptureField::Mode;
        return;
    }
    c.recipe.mode = device_mode_key(
        mode_for_installed_launcher(flavor, device_owner_package(policy.stdout_text) == QLatin1String(PACKAGE_NAME)));
}

// Compares three package listings. With `-u` the listing also names packages removed for the user,
// so a package that is known but not installed was uninstalled.
void read_apps(RecipeCapture& c, const PhoneCall& call)
{
    const PhoneApps apps = phone_apps(call(recipe_shell({"pm", "list", "packages", "-u"})),
                                      call(recipe_shell({"pm", "list", "packages"})),
                                      call(recipe_shell({"pm", "list", "packages", "-d"})));
    if (!apps.read) {
        c.not_read << CaptureField::Apps;
        return;
    }
    RecipeLockdown& l = c.recipe.lockdown;
    // Only meaningful for a package in `apps.known`: one the phone never had would also count as
    // off, so the callers test that first.
    auto off = [&](const QString& p) { return !apps.installed.contains(p) || apps.disabled.contains(p); };
    if (apps.known.contains(SETTINGS_APP))
        l.settings_app_disabled = off(SETTINGS_APP);
    // Stock launchers count as disabled when every one of them this phone has is.
    bool any = false;
    // Starts true and is only and-ed, so with no stock launcher on the phone it would stay true;
    // `any` keeps that case an empty optional.
    bool all_off = true;
    for (const QString& p : DEFAULT_LAUNCHERS) {
        if (!apps.known.contains(p))
            continue;
        any = true;
        all_off = all_off && off(p);
    }
    if (any)
        l.stock_launchers_disabled = all_off;

    QStringList kept_out = DEFAULT_LAUNCHERS;
    kept_out << SETTINGS_APP << QString::fromLatin1(PACKAGE_NAME);
    // A QSet has no stable order; sorting makes two captures of the same phone list their apps
    // alike.
    QStringList known(apps.known.begin(), apps.known.end());
    known.sort();
    for (const QString& p : std::as_const(known)) {
        if (kept_out.contains(p))
            continue;
        // Tested before the disabled set, so a package that is in neither the installed listing
        // nor free of the disabled one goes to `uninstall` alone.
        if (!apps.installed.contains(p))
            c.recipe.uninstall << p;
        else if (apps.disabled.contains(p))
            c.recipe.disable << p;
    }
    // The labels are only for display. When the query fails the map stays empty and each name is
    // made from the package id, without marking the apps unread.
    const ProcessResult query = call(launcher_query_command());
    const QMap<QString, QString> labels = query.exit_code == 0 ? launcher_labels(query.stdout_text) : QMap<QString, QString>{};
    for (const QStringList* list : {&c.recipe.disable, &c.recipe.uninstall})
        for (const QString& p : *list)
            c.app_names.insert(p, labels.value(p, made_app_name(p)));
}

void read_grants(RecipeCapture& c, const PhoneCall& call)
{
    RecipeGrants& g = c.recipe.grants;
    const QString pkg = QString::fromLatin1(PACKAGE_NAME);
    // Only Unreadable marks the field. Differs, NotNeeded and ByHand all leave the grant false, so
    // an app-op this Android does not know shows as a plain unticked box.
    auto grant = [&](CaptureField field, bool& value, Reading r) {
        if (r == Reading::Unreadable)
            c.not_read << field;
        value = r == Reading::Matches;
    };
    grant(CaptureField::Home, g.home,
          home_reading(call(recipe_shell({"cmd", "package", "resolve-activity", "-a", "android.intent.action.MAIN", "-c",
                                   "android.intent.category.HOME"})),
                       pkg));
    const QString overlay = QStringLiteral("SYSTEM_ALERT_WINDOW");
    grant(CaptureField::Overlay, g.overlay, appop_reading(call(recipe_shell({"appops", "get", pkg, overlay})), overlay));
    grant(CaptureField::Battery, g.battery,
          idle_whitelist_reading(call(recipe_shell({"dumpsys", "deviceidle", "whitelist", QStringLiteral("=%1").arg(pkg)}))));
    const QString alarm = QStringLiteral("SCHEDULE_EXACT_ALARM");
    grant(CaptureField::Alarm, g.alarm, appop_reading(call(recipe_shell({"appops", "get", pkg, alarm})), alarm));
    grant(CaptureField::Accessibility, g.accessibility,
          accessibility_reading(call(recipe_shell({"settings", "get", "secure", "enabled_accessibility_services"})), pkg));
    // The makers' auto-start screens keep their state to themselves.
    c.not_read << CaptureField::AutoStart;
}

// Completes the lock-down that read_apps began with the Settings app and the stock launchers.
void read_lockdown(RecipeCapture& c, const PhoneCall& call)
{
    RecipeLockdown& l = c.recipe.lockdown;
    // Asks whether the setting is on, so Matches becomes true and Differs false; an answer that
    // cannot be read stays an empty optional.
    auto setting = [&](const char* ns, const char* key, const char* on) {
        return switch_of(setting_reading(call(recipe_shell({"settings", "get", QString::fromLatin1(ns), QString::fromLatin1(key)})),
                                         QString::fromLatin1(on), true));
    };
    l.status_bar_hidden = setting("global", "policy_control", "immersive.status=*");
    // An unread mode leaves the recipe's initial value in place, so super_admin() alone would not
    // show that the phone is in that mode.
    if (!c.recipe.super_admin() || c.not_read.contains(CaptureField::Mode))
        return;
    l.safe_mode_blocked = setting("global", "safe_boot_disallowed", "1");
    // One dump answers all three restrictions below.
    const ProcessResult users = call(recipe_shell({"dumpsys", "user"}));
    l.no_factory_reset = switch_of(restriction_reading(users, QStringLiteral("no_factory_reset"), true));
    l.no_add_user = switch_of(restriction_reading(users, QStringLiteral("no_add_user"), true));
    l.no_install_apps = switch_of(restriction_reading(users, QStringLiteral("no_install_apps"), true));
}
} // namespace

RecipeCapture capture_recipe(const PhoneCall& call)
{
    RecipeCapture c;
    // A failed getprop gives an empty string, which for the model makes the recipe's name fall
    // back to "Kiosk".
    auto prop = [&](const char* name) {
        const ProcessResult r = call(recipe_shell({"getprop", QString::fromLatin1(name)}));
        return r.exit_code == 0 ? r.stdout_text.trimmed() : QString();
    };
    c.model = prop("ro.product.model");
    c.release = prop("ro.build.version.release");
    c.recipe.name = c.model.isEmpty() ? QStringLiteral("Kiosk") : c.model;
    read_mode(c, call);
    read_apps(c, call);
    read_grants(c, call);
    read_lockdown(c, call);
    return c;
}
