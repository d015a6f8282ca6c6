/*
 * Turns the phone's text answers into decisions, and holds the commands whose answers are judged
 * here. Nothing is shared between calls except constant patterns and tables, so a result depends
 * on the arguments alone. For the home app, the fallback check belongs before the resolver parser,
 * which can otherwise report Settings as a normal home app; the dump parser is the second source,
 * and the package found is then classified. For the command buttons, one check decides from the
 * SDK number whether to send, and another turns the answer into a log line.
 */
#include "operations/lockdown_rules.h"
#include "bridge/answer_lines.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"
#include "bridge/package_name.h"

#include <QRegularExpression>

QString home_package_from_resolve(const QString& stdout_text)
{
    // Static, so the pattern is compiled once and reused by later calls.
    static const QRegularExpression space(QStringLiteral("\\s"));
    for (const QString& raw : stdout_text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const int at = line.indexOf(QLatin1String("packageName="));
        // The 12 skips "packageName=" itself: "packageName=com.example.home enabled=true" gives
        // "com.example.home". With no white space after it, the rest of the line is the package.
        if (at >= 0) {
            const QString rest = line.mid(at + 12);
            const int end = rest.indexOf(space);
            return end < 0 ? rest : rest.left(end);
        }
        // The search is case-sensitive, so "packageName=" does not count as "name=". The "/" is
        // required because a bare class name such as "name=com.example.Home" does not show where
        // the package ends; "name=com.example/.Home" gives "com.example".
        const int name = line.indexOf(QLatin1String("name="));
        if (name >= 0 && line.contains(QLatin1Char('/'))) {
            const QString rest = line.mid(name + 5);
            return rest.left(rest.indexOf(QLatin1Char('/')));
        }
    }
    return {};
}

QString home_package_from_dump(const QString& stdout_text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    for (const QString& line : stdout_text.split(QLatin1Char('\n'))) {
        // The lowered copy serves this test alone; the words below come from the original line,
        // because package names are case-sensitive.
        if (!line.toLower().contains(QLatin1String("filter")) || !line.contains(QLatin1Char('/')))
            continue;
        // A line without a fitting word does not end the search; the next line is tried. "1a2b
        // com.example/.Home filter 3c4d" gives "com.example".
        for (const QString& word : line.split(space, Qt::SkipEmptyParts))
            if (word.contains(QLatin1Char('/')) && word.contains(QLatin1Char('.')))
                return word.left(word.indexOf(QLatin1Char('/')));
    }
    return {};
}

bool resolves_to_fallback_home(const QString& resolve_stdout)
{
    for (const QString& raw : resolve_stdout.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // The two spellings are the short component form and the name field of the long form. The
        // whole trimmed line must match, so a longer name that merely contains one of them is not
        // taken for the fallback.
        if (line == QLatin1String("com.android.settings/.FallbackHome")
            || line == QLatin1String("name=com.android.settings.FallbackHome"))
            return true;
    }
    return false;
}

HomeKind home_kind(const QString& package)
{
    // An empty package means neither source named one. NoHome is not produced here; read_home_app
    // sets it before it gets this far.
    if (package.isEmpty())
        return HomeKind::Nothing;
    if (package == QLatin1String("android"))
        return HomeKind::Chooser;
    return package == QLatin1String(PACKAGE_NAME) ? HomeKind::Brenvo : HomeKind::Other;
}

const QList<SaCommand>& sa_commands()
{
    // The restriction rows must stay in front and in Block/Unblock pairs, as SA_RESTRICTION_COUNT
    // counts them from the start. A row added among them changes that count.
    static const QList<SaCommand> commands = {
        {"Block Factory Reset", "Block factory reset", {"shell", "dpm", "add-user-restriction", "no_factory_reset"}},
        {"Unblock Factory Reset", "Unblock factory reset", {"shell", "dpm", "clear-user-restriction", "no_factory_reset"}},
        {"Block Safe Mode", "Block safe mode", {"shell", "settings", "put", "global", "safe_boot_disallowed", "1"}},
        {"Unblock Safe Mode", "Unblock safe mode", {"shell", "settings", "put", "global", "safe_boot_disallowed", "0"}},
        {"Block Add User", "Block add user", {"shell", "dpm", "add-user-restriction", "no_add_user"}},
        {"Unblock Add User", "Unblock add user", {"shell", "dpm", "clear-user-restriction", "no_add_user"}},
        {"Block Install Apps", "Block install apps", {"shell", "dpm", "add-user-restriction", "no_install_apps"}},
        {"Unblock Install Apps", "Unblock install apps", {"shell", "dpm", "clear-user-restriction", "no_install_apps"}},
        {"Disable Status Bar", "Disable status bar",
         {"shell", "settings", "put", "global", "policy_control", "immersive.status=*"}},
        {"Enable Status Bar", "Enable status bar", {"shell", "settings", "put", "global", "policy_control", "null"}},
    };
    return commands;
}

namespace {
QString android_named(const QString& release)
{
    return release.isEmpty() ? QStringLiteral("this Android") : QStringLiteral("Android %1").arg(release);
}
} // namespace

LogLine judge_sa_command(const QString& description, const ProcessResult& r, const QString& release)
{
    // Tested before acceptance, because this answer can come with exit status 0 and deserves its
    // own wording instead of the general refusal.
    if (first_refusal_line(r).contains(QLatin1String("unknown command"), Qt::CaseInsensitive))
        return {QStringLiteral("%1: not supported on %2").arg(description, android_named(release)), LogLevel::Warning};
    if (quietly_accepted(r))
        return {QStringLiteral("%1: OK").arg(description), LogLevel::Success};
    return {QStringLiteral("%1: %2").arg(description, refusal_reason(r)), LogLevel::Warning};
}

bool needs_policy_control(const QStringList& args)
{
    // Compares whole arguments, not parts of them.
    return args.contains(QLatin1String("policy_control"));
}

bool sa_command_supported(const QStringList& args, int sdk)
{
    // A policy_control command is sent at SDK 29 and held back at 30; SDK 0 counts as below 30.
    // Commands without that argument pass at any SDK.
    return !(needs_policy_control(args) && sdk >= 30);
}

QString sa_unsupported_line(const QString& description, const QString& release)
{
    return QStringLiteral("%1: not supported on %2 through the bridge").arg(description, android_named(release));
}

QStringList factory_reset_screens()
{
    // Unquoted, the phone's shell would expand $FactoryResetActivity as a variable and the
    // component name would be cut short. The other two names have nothing for the shell to expand.
    return {shell_quoted(QStringLiteral("com.android.settings/.Settings$FactoryResetActivity")),
            QStringLiteral("com.android.settings/.ResetDashboardActivity"),
            QStringLiteral("com.android.settings/.MasterClear")};
}

bool reset_screen_opened(const ProcessResult& r)
{
    return accepted_with_line_starting(r, QStringLiteral("Starting: "));
}

