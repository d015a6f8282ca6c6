/*
 * Matches a command's argument list by position and builds the query for the same setting,
 * together with a closure that judges the query's answer. The closure holds its own copies of the
 * wanted values, so it stays valid after the argument list is gone.
 */
#include "bridge/read_back.h"
#include "bridge/answer_lines.h"
#include "bridge/package_answers.h"

std::optional<ReadBack> read_back_for(const QStringList& args)
{
    if (args.size() == 6 && args[0] == QLatin1String("shell") && args[1] == QLatin1String("appops")
        && args[2] == QLatin1String("set")) {
        const QString pkg = args[3], op = args[4], mode = args[5];
        return ReadBack{{"shell", "appops", "get", pkg, op}, [op, mode](const ProcessResult& r) {
                            if (!quietly_accepted(r))
                                return false;
                            // For mode "allow" the line may end there or go on with ";", so
                            // "allowed" does not pass as "allow".
                            const QString wanted = op + QStringLiteral(": ") + mode;
                            for (const QString& line : answer_lines(r.stdout_text))
                                if (line == wanted || line.startsWith(wanted + QLatin1Char(';')))
                                    return true;
                            return false;
                        }};
    }
    if (args.size() == 6 && args[0] == QLatin1String("shell") && args[1] == QLatin1String("settings")
        && args[2] == QLatin1String("put")) {
        const QString value = args[5];
        return ReadBack{{"shell", "settings", "get", args[3], args[4]},
                        [value](const ProcessResult& r) { return accepted_with_line(r, value); }};
    }
    return std::nullopt;
}

QString read_back_reason(const ProcessResult& r)
{
    // Past this test the answer was accepted and holds text, so there is a line to quote; value(0)
    // gives an empty string rather than failing on an empty list.
    if (!quietly_accepted(r) || answer_empty(r))
        return refusal_reason(r);
    return QStringLiteral("the phone still reads \"%1\"").arg(answer_lines(r.stdout_text).value(0));
}
