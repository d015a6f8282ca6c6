/*
 * Holds the two halves of a recipe step: how to ask the phone about an entry and judge the answer,
 * and which command would change it. recipe_entries() turns a recipe into an ordered list of
 * RecipeEntry values whose closures carry all they need, and nothing here talks to a phone. The
 * reading functions are pure: they take process results and give a Reading, which lets the capture
 * use the same rules. Throughout, an answer that cannot be understood is kept apart from one that
 * says no.
 */
#include "setup/recipe_steps.h"
#include "bridge/answer_lines.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"
#include "operations/grant_rules.h"
#include "operations/lockdown_rules.h"

QStringList recipe_shell(std::initializer_list<QString> words)
{
    QStringList out{QStringLiteral("shell")};
    out.append(QStringList(words));
    return out;
}

namespace {

// An answer that is one plain line: what `settings get` and `deviceidle whitelist =` print.
std::optional<QString> single_line(const ProcessResult& r)
{
    // A command can exit with 0 and still print a refusal, so both are checked.
    if (r.exit_code != 0 || !first_refusal_line(r).isEmpty())
        return std::nullopt;
    const QStringList lines = answer_lines(r.stdout_text);
    // More than one line means the answer is not the bare value expected here, so it is not
    // guessed at.
    if (lines.size() != 1)
        return std::nullopt;
    return lines.first();
}

// Built once and shared, so the entries for all apps ask with identical commands.
const QStringList& list_all() { static const QStringList a = recipe_shell({"pm", "list", "packages", "-u"}); return a; }
const QStringList& list_installed() { static const QStringList a = recipe_shell({"pm", "list", "packages"}); return a; }
const QStringList& list_disabled() { static const QStringList a = recipe_shell({"pm", "list", "packages", "-d"}); return a; }

// Both closures get the answers in the order of `reads`: everything known, installed, disabled.
// Changing that order means changing the indexes in both. Package and goal are captured by value
// because the entry outlives this call.
RecipeEntry app_entry(const QString& stage, const QString& name, const QString& package, AppWant want)
{
    RecipeEntry e;
    e.stage = stage;
    e.name = name;
    e.reads = {list_all(), list_installed(), list_disabled()};
    e.judge = [package, want](const QList<ProcessResult>& a) {
        return app_reading(phone_apps(a[0], a[1], a[2]), package, want);
    };
    e.command = [package, want](const QList<ProcessResult>& a) {
        return app_command(phone_apps(a[0], a[1], a[2]), package, want);
    };
    return e;
}

// The command takes no notice of the answers, since setting the op to allow is the same whatever
// its mode was.
RecipeEntry appop_entry(const QString& label, const QString& op)
{
    RecipeEntry e;
    e.stage = QString::fromLatin1(STAGE_PERMISSIONS);
    e.name = QStringLiteral("Grant %1").arg(label);
    e.reads = {recipe_shell({"appops", "get", PACKAGE_NAME, op})};
    e.judge = [op](const QList<ProcessResult>& a) { return appop_reading(a[0], op); };
    e.command = [op](const QList<ProcessResult>&) { return recipe_shell({"appops", "set", PACKAGE_NAME, op, "allow"}); };
    return e;
}

// For entries with one read and a command known in advance. It adapts a judge of a single answer
// to the list form that RecipeEntry uses.
RecipeEntry fixed_entry(const QString& stage, const QString& name, const QStringList& read,
                        std::function<Reading(const ProcessResult&)> judge, const QStringList& command)
{
    RecipeEntry e;
    e.stage = stage;
    e.name = name;
    e.reads = {read};
    e.judge = [judge = std::move(judge)](const QList<ProcessResult>& a) { return judge(a[0]); };
    // An empty command leaves `e.command` unset, which marks an entry that can be checked but not
    // changed from here.
    if (!command.isEmpty())
        e.command = [command](const QList<ProcessResult>&) { return command; };
    return e;
}

// The entry is judged against `on_value` even when the goal is off, so `off_value` serves only for
// writing. Any other stored value, not just `off_value`, already counts as off.
RecipeEntry setting_entry(const QString& name, const QString& ns, const QString& key, const QString& on_value,
                          const QString& off_value, bool want_on)
{
    return fixed_entry(QString::fromLatin1(STAGE_LOCKDOWN), name, recipe_shell({"settings", "get", ns, key}),
                       [on_value, want_on](const ProcessResult& r) { return setting_reading(r, on_value, want_on); },
                       recipe_shell({"settings", "put", ns, key, want_on ? on_value : off_value}));
}

// `want_on` picks the label, the verb and the expected reading together, so the three cannot
// disagree. An unknown SDK of 0 falls outside the range below and is not treated as unsupported.
RecipeEntry restriction_entry(const QString& what, const QString& restriction, bool want_on)
{
    RecipeEntry e = fixed_entry(
        QString::fromLatin1(STAGE_LOCKDOWN), QStringLiteral("%1 %2").arg(want_on ? "Block" : "Unblock", what),
        recipe_shell({"dumpsys", "user"}),
        [restriction, want_on](const ProcessResult& r) { return restriction_reading(r, restriction, want_on); },
        recipe_shell({"dpm", want_on ? "add-user-restriction" : "clear-user-restriction", restriction}));
    // No Android from 10 to 14 has these verbs (tests/fixtures/android/dpm-add-user-restriction.*):
    // they are not sent there. A later Android is asked, and its answer decides.
    e.unsupported = [](int sdk) { return sdk >= 29 && sdk <= 34; };
    e.unsupported_answer = dpm_verb_unknown;
    return e;
}

// Entries come out as disable, then uninstall, then enable, each in the recipe's own order.
void add_apps(QList<RecipeEntry>& out, const Recipe& recipe)
{
    const QString stage = QString::fromLatin1(STAGE_APPS);
    for (const QString& p : recipe.disable)
        out << app_entry(stage, QStringLiteral("Disable %1").arg(p), p, AppWant::Disabled);
    for (const QString& p : recipe.uninstall)
        out << app_entry(stage, QStringLiteral("Uninstall %1").arg(p), p, AppWant::Removed);
    for (const QString& p : recipe.enable)
        out << app_entry(stage, QStringLiteral("Enable %1").arg(p), p, AppWant::Enabled);
}

// A grant that is false adds no entry: it means "do not touch", and nothing here takes a
// permission away.
void add_grants(QList<RecipeEntry>& out, const RecipeGrants& g)
{
    const QString stage = QString::fromLatin1(STAGE_PERMISSIONS);
    if (g.home)
        out << fixed_entry(stage, QStringLiteral("Set as Default Home"),
                           recipe_shell({"cmd", "package", "resolve-activity", "-a", "android.intent.action.MAIN", "-c",
                                  "android.intent.category.HOME"}),
                           [](const ProcessResult& r) { return home_reading(r, PACKAGE_NAME); },
                           launcher_cmd::make_home());
    if (g.overlay)
        out << appop_entry(QStringLiteral("Overlay"), QStringLiteral("SYSTEM_ALERT_WINDOW"));
    if (g.battery)
        out << fixed_entry(stage, QStringLiteral("Disable Battery Optimization"),
                           recipe_shell({"dumpsys", "deviceidle", "whitelist", QStringLiteral("=%1").arg(PACKAGE_NAME)}),
                           idle_whitelist_reading, launcher_cmd::battery_whitelist());
    if (g.alarm)
        out << appop_entry(QStringLiteral("Alarm"), QStringLiteral("SCHEDULE_EXACT_ALARM"));
    // The empty last argument means no command. That fits accessibility_reading, which answers
    // Matches, ByHand or Unreadable but never Differs.
    if (g.accessibility)
        out << fixed_entry(stage, QStringLiteral("Accessibility Service"),
                           recipe_shell({"settings", "get", "secure", "enabled_accessibility_services"}),
                           [](const ProcessResult& r) { return accessibility_reading(r, PACKAGE_NAME); }, {});
    // Has neither reads nor a command, so its judge must not touch the answer list, which has
    // nothing in it.
    if (g.autostart) {
        RecipeEntry e;
        e.stage = stage;
        e.name = QStringLiteral("Auto Start");
        // The makers' auto-start screens keep their state to themselves.
        e.judge = [](const QList<ProcessResult>&) { return Reading::ByHand; };
        out << e;
    }
}

// Each optional has three states: empty adds no entry, true locks and false unlocks. The tests
// below therefore ask whether a value is present, and the value itself picks the direction.
void add_lockdown(QList<RecipeEntry>& out, const Recipe& recipe)
{
    const QString stage = QString::fromLatin1(STAGE_LOCKDOWN);
    const RecipeLockdown& l = recipe.lockdown;
    if (l.settings_app_disabled)
        out << app_entry(stage, QStringLiteral("%1 Settings app").arg(*l.settings_app_disabled ? "Disable" : "Enable"),
                         SETTINGS_APP, *l.settings_app_disabled ? AppWant::Disabled : AppWant::Enabled);
    // One switch fans out into an entry per stock launcher, all with the same goal.
    if (l.stock_launchers_disabled) {
        for (const QString& p : DEFAULT_LAUNCHERS) {
            RecipeEntry e = app_entry(stage, QStringLiteral("%1 %2").arg(*l.stock_launchers_disabled ? "Disable" : "Enable", p),
                                      p, *l.stock_launchers_disabled ? AppWant::Disabled : AppWant::Enabled);
            // A phone need not have every launcher in the list, so a missing one is marked as
            // nothing worth reporting.
            e.quiet_when_absent = true;
            out << e;
        }
    }
    if (l.status_bar_hidden) {
        RecipeEntry e = setting_entry(QStringLiteral("%1 status bar").arg(*l.status_bar_hidden ? "Hide" : "Show"),
                                      QStringLiteral("global"), QStringLiteral("policy_control"),
                                      QStringLiteral("immersive.status=*"), QStringLiteral("null"), *l.status_bar_hidden);
        // Android 11 (SDK 30) stores policy_control and ignores it.
        e.unsupported = [](int sdk) { return sdk >= 30; };
        out << e;
    }
    // The entries after this point are added only for a Super Admin recipe. In a Normal recipe
    // their values are skipped even when they are set.
    if (!recipe.super_admin())
        return;
    if (l.safe_mode_blocked)
        out << setting_entry(QStringLiteral("%1 safe mode").arg(*l.safe_mode_blocked ? "Block" : "Unblock"),
                             QStringLiteral("global"), QStringLiteral("safe_boot_disallowed"), QStringLiteral("1"),
                             QStringLiteral("0"), *l.safe_mode_blocked);
    if (l.no_factory_reset)
        out << restriction_entry(QStringLiteral("factory reset"), QStringLiteral("no_factory_reset"), *l.no_factory_reset);
    if (l.no_add_user)
        out << restriction_entry(QStringLiteral("add user"), QStringLiteral("no_add_user"), *l.no_add_user);
    if (l.no_install_apps)
        out << restriction_entry(QStringLiteral("install apps"), QStringLiteral("no_install_apps"), *l.no_install_apps);
}
} // namespace

// A failed or refused command gives an empty set, the same as an empty listing; phone_apps decides
// what that means.
QSet<QString> listed_packages(const ProcessResult& r)
{
    QSet<QString> out;
    if (r.exit_code != 0 || !first_refusal_line(r).isEmpty())
        return out;
    // Lines without the prefix, such as warnings, are passed over. The prefix is 8 characters
    // long, so "package:com.android.chrome" gives "com.android.chrome".
    for (const QString& line : answer_lines(r.stdout_text))
        if (line.startsWith(QLatin1String("package:")))
            out.insert(line.mid(8));
    return out;
}

// An empty disabled listing does not affect `read`, since a phone may well have nothing disabled.
PhoneApps phone_apps(const ProcessResult& all, const ProcessResult& installed, const ProcessResult& disabled)
{
    PhoneApps apps;
    apps.known = listed_packages(all);
    apps.installed = listed_packages(installed);
    apps.disabled = listed_packages(disabled);
    // A phone always lists its own system packages: an empty full listing is an answer cut short.
    apps.read = !apps.known.isEmpty() && !apps.installed.isEmpty();
    return apps;
}

// The order of the tests matters: without a usable listing every package would seem to be missing,
// so Unreadable has to be settled before NotOnPhone.
Reading app_reading(const PhoneApps& apps, const QString& package, AppWant want)
{
    if (!apps.read)
        return Reading::Unreadable;
    if (!apps.known.contains(package))
        return Reading::NotOnPhone;
    const bool installed = apps.installed.contains(package);
    const bool disabled = apps.disabled.contains(package);
    switch (want) {
    // A removed app also satisfies Disabled, so it is not brought back just to be disabled.
    // Removed is stricter: an app that is disabled but still installed differs.
    case AppWant::Disabled: return !installed || disabled ? Reading::Matches : Reading::Differs;
    case AppWant::Removed: return installed ? Reading::Differs : Reading::Matches;
    case AppWant::Enabled: return installed && !disabled ? Reading::Matches : Reading::Differs;
    }
    return Reading::Unreadable;
}

// Gives the command for the goal without checking whether it is needed; app_reading answers that.
// Only Enabled looks at the listings.
QStringList app_command(const PhoneApps& apps, const QString& package, AppWant want)
{
    switch (want) {
    case AppWant::Disabled: return recipe_shell({"pm", "disable-user", "--user", "0", package});
    case AppWant::Removed: return recipe_shell({"pm", "uninstall", "-k", "--user", "0", package});
    case AppWant::Enabled:
        // A package removed for the user is still known to the phone, and `pm enable` does not
        // install it again, so it has to be restored with `install-existing`. One that is
        // installed but disabled takes the plain enable.
        if (apps.known.contains(package) && !apps.installed.contains(package))
            return recipe_shell({"pm", "install-existing", package});
        return recipe_shell({"pm", "enable", package});
    }
    return {};
}

// Finds the mode in a line that starts with the op's name: "SYSTEM_ALERT_WINDOW: allow; time=+2h
// ago" gives "allow", as everything from the first semicolon is cut. Empty means that no such line
// was found or the command failed.
QString appop_mode(const ProcessResult& r, const QString& op)
{
    if (r.exit_code != 0 || !first_refusal_line(r).isEmpty())
        return {};
    const QString head = op + QStringLiteral(": ");
    for (const QString& line : answer_lines(r.stdout_text)) {
        // The phone answers this when the op was never set for the app. It is a valid answer, so
        // it becomes "default" and is later judged as Differs and not as Unreadable.
        if (line == QLatin1String("No operations."))
            return QStringLiteral("default");
        if (line.startsWith(head))
            return line.mid(head.size()).section(u';', 0, 0).trimmed();
    }
    return {};
}

Reading appop_reading(const ProcessResult& r, const QString& op)
{
    // Must come first: an Android without this op answers with an error, which the mode lookup
    // below would turn into Unreadable when there is simply nothing to grant.
    if (appop_unknown(r))
        return Reading::NotNeeded;
    const QString mode = appop_mode(r, op);
    if (mode.isEmpty())
        return Reading::Unreadable;
    // Only a plain "allow" counts; "default", "ignore" or "foreground" all differ.
    return mode == QLatin1String("allow") ? Reading::Matches : Reading::Differs;
}

Reading idle_whitelist_reading(const ProcessResult& r)
{
    const std::optional<QString> line = single_line(r);
    // An empty optional equals neither text, so a failed read falls through both tests to
    // Unreadable.
    if (line == QLatin1String("true"))
        return Reading::Matches;
    if (line == QLatin1String("false"))
        return Reading::Differs;
    return Reading::Unreadable;
}

// Another app as home is an ordinary Differs; only a failed or refused command is Unreadable.
Reading home_reading(const ProcessResult& r, const QString& package)
{
    if (r.exit_code != 0 || !first_refusal_line(r).isEmpty())
        return Reading::Unreadable;
    return home_package_from_resolve(r.stdout_text) == package ? Reading::Matches : Reading::Differs;
}

// The setting holds services as "package/class" joined by colons. With "com.a/.S:com.b/.T", the
// package "com.b" matches on the second item. The whole part before the slash is compared, so a
// longer id with the same beginning does not match.
Reading accessibility_reading(const ProcessResult& r, const QString& package)
{
    const std::optional<QString> line = single_line(r);
    if (!line)
        return Reading::Unreadable;
    for (const QString& service : line->split(u':', Qt::SkipEmptyParts))
        if (service.section(u'/', 0, 0) == package)
            return Reading::Matches;
    // Also reached when the setting is unset and prints "null". The service is then for a person
    // to switch on, so the result is ByHand and not Differs.
    return Reading::ByHand;
}

Reading setting_reading(const ProcessResult& r, const QString& on_value, bool want_on)
{
    const std::optional<QString> line = single_line(r);
    if (!line)
        return Reading::Unreadable;
    // Compares two yes-or-no facts. A stored "0" with on value "1" is off, so it matches when
    // `want_on` is false and differs when it is true. An unset setting prints "null" and likewise
    // counts as off.
    return (*line == on_value) == want_on ? Reading::Matches : Reading::Differs;
}

// Collects the names under "Effective restrictions:" for user 0 from `dumpsys user`, using
// indentation to find where the block ends. With the heading indented by 4, a line "no_add_user"
// at 6 is taken, and the next line at 4 or less ends the search. An empty set means that the
// heading was there with nothing under it; an empty optional means it was not found.
std::optional<QSet<QString>> user_restrictions(const QString& dump)
{
    bool in_user0 = false;
    qsizetype header_indent = -1;
    QSet<QString> found;
    bool seen = false;
    for (const QString& raw : dump.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty())
            continue;
        // Measured on the untrimmed line, as the depth is lost after trimming.
        const qsizetype indent = raw.indexOf(line.at(0));
        // Every user starts with such a line. The colon after the 0 is part of the test for the
        // user id, and the indent is reset so that a block left open does not run on into the next
        // user.
        if (line.startsWith(QLatin1String("UserInfo{"))) {
            in_user0 = line.startsWith(QLatin1String("UserInfo{0:"));
            header_indent = -1;
            continue;
        }
        if (!in_user0)
            continue;
        if (header_indent >= 0) {
            if (indent > header_indent) {
                // Placeholders printed for an empty block; stored as names they would look like
                // restrictions.
                if (line != QLatin1String("none") && line != QLatin1String("null"))
                    found.insert(line);
                continue;
            }
            // The first line that is not deeper than the heading closes the block, so later
            // sections and users are not read.
            return found;
        }
        if (line == QLatin1String("Effective restrictions:")) {
            header_indent = indent;
            seen = true;
        }
    }
    // `seen` covers a dump that ends inside the block, or a next user that follows it directly:
    // both leave the loop without the return above, yet the answer is complete.
    if (!seen)
        return std::nullopt;
    return found;
}

// A dump without the heading is Unreadable. Taking it for an empty list would report a restriction
// as lifted when the phone never said so.
Reading restriction_reading(const ProcessResult& r, const QString& restriction, bool want_on)
{
    if (r.exit_code != 0)
        return Reading::Unreadable;
    const std::optional<QSet<QString>> on = user_restrictions(r.stdout_text);
    if (!on)
        return Reading::Unreadable;
    return on->contains(restriction) == want_on ? Reading::Matches : Reading::Differs;
}

// Looks for the two wordings of an unknown verb in both output streams and ignores the exit code.
// Other errors return false, so a refusal for another reason is not mistaken for a missing verb.
bool dpm_verb_unknown(const ProcessResult& r)
{
    for (const QString& line : answer_lines(r.combined()))
        if (line.startsWith(QLatin1String("Unknown command:"))
            || line.startsWith(QLatin1String("Error: unknown command '")))
            return true;
    return false;
}

// The one source for stage names and their order. The report builds its columns from this list, so
// a change here changes the CSV layout too.
const QStringList& recipe_stages()
{
    static const QStringList stages{QString::fromLatin1(STAGE_APPS), QString::fromLatin1(STAGE_PERMISSIONS),
                                    QString::fromLatin1(STAGE_LOCKDOWN), QString::fromLatin1(STAGE_REBOOT)};
    return stages;
}

// Apps come first, then permissions, then lock-down, in line with recipe_stages(). The reboot
// stage gets no entry here.
QList<RecipeEntry> recipe_entries(const Recipe& recipe)
{
    QList<RecipeEntry> out;
    add_apps(out, recipe);
    add_grants(out, recipe.grants);
    add_lockdown(out, recipe);
    return out;
}

// Fits into the middle of a sentence: "14" gives "Android 14", and an unread release gives "this
// Android", so the text never ends in a bare "Android".
QString android_name(const QString& release)
{
    return release.isEmpty() ? QStringLiteral("this Android") : QStringLiteral("Android %1").arg(release);
}

// Only NotSupported and NotNeeded depend on the release; the other endings read the same on every
// phone.
QString entry_end_text(EntryEnd end, const QString& release)
{
    switch (end) {
    case EntryEnd::NotOnPhone: return QStringLiteral("not on this phone");
    case EntryEnd::ByHand: return QStringLiteral("by hand");
    case EntryEnd::NotSupported: return QStringLiteral("not supported from the computer on %1").arg(android_name(release));
    case EntryEnd::NotNeeded: return QStringLiteral("not needed on %1").arg(android_name(release));
    case EntryEnd::Matched: return QStringLiteral("already matches");
    case EntryEnd::Changed: return QStringLiteral("done");
    case EntryEnd::Failed: return QStringLiteral("failed");
    }
    // Reached only by a value outside the enumerators above; with no default case, a compiler can
    // warn when a new one is left out.
    return {};
}
