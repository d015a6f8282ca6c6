/*
 * Turns a filter name into adb arguments, and the text that comes back into sorted app records.
 * Package lists and the launcher query print different formats, so app_list_is_activities() tells
 * which parser fits: package_lines() or activity_packages(). Labels come from the launcher query
 * alone; build_app_records() makes up a name for any package without one. The functions work on
 * their arguments only and start no process.
 */
#include "operations/app_listing.h"
#include "bridge/answer_lines.h"

#include <algorithm>

namespace {
const QString kPackageName = QStringLiteral("packageName=");

// The text after the first "packageName=" up to the first white space.
QString package_after_marker(const QString& line)
{
    // The line must contain the marker, which both callers check first: a result of -1 would cut
    // the line at an arbitrary place.
    const int at = line.indexOf(kPackageName);
    QString rest = line.mid(at + kPackageName.size());
    for (int i = 0; i < rest.size(); ++i)
        if (rest.at(i).isSpace())
            return rest.left(i);
    return rest;
}

QString strip_quotes(QString text, QChar quote)
{
    // The size check keeps a lone quote character as it is, since it would count as both the
    // opening and the closing quote.
    if (text.size() >= 2 && text.startsWith(quote) && text.endsWith(quote))
        return text.mid(1, text.size() - 2);
    return text;
}
} // namespace

QStringList app_list_command(const QString& filter)
{
    if (filter == QLatin1String("System Apps"))
        return {"shell", "pm", "list", "packages", "-s"};
    if (filter == QLatin1String("Disabled Apps"))
        return {"shell", "pm", "list", "packages", "-d"};
    if (filter == QLatin1String("User Apps"))
        return {"shell", "pm", "list", "packages", "-3"};
    if (app_list_is_activities(filter))
        return launcher_query_command();
    return {"shell", "pm", "list", "packages"};
}

bool app_list_is_activities(const QString& filter)
{
    return filter == QLatin1String("Launchable Apps");
}

QStringList launcher_query_command()
{
    return {"shell", "cmd", "package", "query-activities", "-a", "android.intent.action.MAIN",
            "-c", "android.intent.category.LAUNCHER"};
}

QStringList package_lines(const QString& output)
{
    QStringList ids;
    for (const QString& line : output.trimmed().split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("package:")))
            continue;
        QString id = line;
        // The trim also drops the carriage return that adb output may carry, so
        // "package:com.example.app\r" gives "com.example.app".
        ids << id.remove(QStringLiteral("package:")).trimmed();
    }
    return ids;
}

QStringList activity_packages(const QString& output)
{
    QStringList ids;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!line.contains(kPackageName))
            continue;
        const QString id = package_after_marker(line);
        // An app with several launcher activities prints its package once for each, but must be
        // listed once.
        if (!id.isEmpty() && !ids.contains(id))
            ids << id;
    }
    return ids;
}

QMap<QString, QString> launcher_labels(const QString& output)
{
    // Phones print no "label=" line: an app whose label is plain text shows it as
    // "labelRes=0x0 nonLocalizedLabel=Notes icon=..." (tests/fixtures/android/
    // cmd-package-query-activities.launcher.android13-14.txt), one whose label is a resource as
    // "nonLocalizedLabel=null"; the value may hold spaces and runs up to " icon=".
    static const QString kNonLocalized = QStringLiteral("nonLocalizedLabel=");
    QMap<QString, QString> labels;
    // The package that the following lines belong to; label lines before the first package line
    // have no owner and are skipped.
    QString current;
    for (const QString& raw : output.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.contains(kPackageName)) {
            current = package_after_marker(line);
            continue;
        }
        if (current.isEmpty())
            continue;
        const int plain = line.indexOf(kNonLocalized);
        if (plain >= 0) {
            QString label = line.mid(plain + kNonLocalized.size());
            // From "nonLocalizedLabel=My Notes icon=0x7f" the text after the marker is "My Notes
            // icon=0x7f", and the cut at " icon=" leaves "My Notes". The leading space matters: an
            // empty label leaves " icon=..." and is cut at 0, to nothing.
            const int icon = label.indexOf(QLatin1String(" icon="));
            label = (icon < 0 ? label : label.left(icon)).trimmed();
            // An unusable value is skipped, not stored, so it cannot wipe out a label found
            // earlier for the same package.
            if (!label.isEmpty() && label != QLatin1String("null"))
                labels[current] = label;
            continue;
        }
        // The search is case-sensitive, so the capital L in "nonLocalizedLabel=" does not match
        // here.
        const int at = line.indexOf(QLatin1String("label="));
        if (at < 0)
            continue;
        QString label = line.mid(at + 6).trimmed();
        label = strip_quotes(strip_quotes(label, QLatin1Char('"')), QLatin1Char('\''));
        if (!label.isEmpty() && label != QLatin1String("null"))
            labels[current] = label;
    }
    return labels;
}

QString made_app_name(const QString& package)
{
    // Without a dot lastIndexOf gives -1, and the cut starts at 0: the whole id is the name.
    QString name = package.mid(package.lastIndexOf(QLatin1Char('.')) + 1);
    name.replace(QLatin1Char('_'), QLatin1Char(' '));
    bool in_word = false;
    for (QChar& c : name) {
        // Any non-letter ends a word, digits included: "com.example.my_notes2go" becomes "my
        // notes2go" and then "My Notes2Go".
        if (!c.isLetter()) {
            in_word = false;
            continue;
        }
        c = in_word ? c.toLower() : c.toUpper();
        in_word = true;
    }
    return name;
}

QList<AppRecord> build_app_records(const QStringList& packages, const QSet<QString>& disabled,
                                   const QSet<QString>& system, const QMap<QString, QString>& labels)
{
    QStringList sorted = packages;
    // Plain character-code order: upper-case ids before lower-case ones.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a < b; });
    QList<AppRecord> records;
    records.reserve(sorted.size());
    for (const QString& id : sorted) {
        // A package in neither set counts as enabled and as a user app, so both sets must come
        // from lists that were really read.
        records.append({labels.value(id, made_app_name(id)), id,
                        disabled.contains(id) ? QStringLiteral("Disabled") : QStringLiteral("Enabled"),
                        system.contains(id) ? QStringLiteral("System") : QStringLiteral("User")});
    }
    return records;
}

bool app_list_may_be_empty(const QStringList& list_command)
{
    // Decided by the last argument, so app_list_command() has to keep the filter flag at the end.
    return list_command.endsWith(QLatin1String("-3")) || list_command.endsWith(QLatin1String("-d"));
}
