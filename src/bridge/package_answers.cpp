/*
 * Decides from the printed text whether a package, install or transfer command worked, and picks
 * the words that explain a refusal. Most judges look for one expected success line, and the
 * *_answer functions bind a package name so that a judge fits a callback taking only the result.
 * For a refusal, refusal_reason asks refusal_line, which runs answer_first_line on each stream and
 * chooses between the two.
 */
#include "bridge/package_answers.h"
#include "bridge/answer_lines.h"
#include "bridge/refusal_advice.h"

#include <QRegularExpression>

bool package_enabled(const ProcessResult& r, const QString& package)
{
    return accepted_with_line(r, QStringLiteral("Package %1 new state: enabled").arg(package));
}

bool package_disabled(const ProcessResult& r, const QString& package)
{
    return accepted_with_line(r, QStringLiteral("Package %1 new state: disabled-user").arg(package));
}

bool package_reinstalled(const ProcessResult& r, const QString& package)
{
    return accepted_with_line(r, QStringLiteral("Package %1 installed for user: 0").arg(package));
}

bool package_uninstalled(const ProcessResult& r)
{
    return accepted_with_line(r, QStringLiteral("Success"));
}

bool install_accepted(const ProcessResult& r)
{
    return accepted_with_line(r, QStringLiteral("Success"));
}

QString install_refusal_code(const ProcessResult& r)
{
    // install-multiple says "adb: failed to finalize session" first and its "Failure [...]" on the
    // next line (tests/fixtures/android/adb-install-multiple.missing-split.stderr.txt).
    for (const QString* stream : {&r.stderr_text, &r.stdout_text})
        for (const QString& line : answer_lines(*stream)) {
            const int at = line.lastIndexOf(QLatin1String("Failure ["));
            if (at < 0 || !is_refusal_line(line))
                continue;
            // 9 is the length of "Failure [", so `rest` starts at the code itself.
            const QString rest = line.mid(at + 9);
            // The code ends at the first "]", ":" or space: "INSTALL_FAILED_OLDER_SDK: Requires
            // newer sdk]" gives "INSTALL_FAILED_OLDER_SDK". When none of them follows, indexOf
            // gives -1 and left(-1) keeps the whole rest.
            return rest.left(rest.indexOf(QRegularExpression(QStringLiteral("[\\]: ]"))));
        }
    return {};
}

bool home_activity_set(const ProcessResult& r)
{
    return accepted_with_line(r, QStringLiteral("Success"));
}

PackageJudge enabled_answer(const QString& package)
{
    // The name is captured by value, so the judge may outlive the caller's string.
    return [package](const ProcessResult& r) { return package_enabled(r, package); };
}

PackageJudge disabled_answer(const QString& package)
{
    return [package](const ProcessResult& r) { return package_disabled(r, package); };
}

PackageJudge reinstalled_answer(const QString& package)
{
    return [package](const ProcessResult& r) { return package_reinstalled(r, package); };
}

bool uninstalled_answer(const ProcessResult& r)
{
    // No package is bound here, because the line "Success" does not name one.
    return package_uninstalled(r);
}

QString answer_first_line(const QString& output)
{
    const QStringList lines = answer_lines(output);
    // The exception banner and "Error type 3" say that something failed but not what, so this
    // search passes over them in favour of a more telling refusal line.
    for (const QString& line : lines)
        if (is_refusal_line(line) && !line.startsWith(QLatin1String("Exception occurred while executing"))
            && !line.startsWith(QLatin1String("Error type ")))
            return line;
    // Without such a line, the first line other than the banner stands for the answer, refusal or
    // not.
    for (const QString& line : lines)
        if (!line.startsWith(QLatin1String("Exception occurred while executing")))
            return line;
    return lines.value(0); // a banner cut short before its exception line
}

QString refusal_line(const ProcessResult& r)
{
    const QString from_stderr = answer_first_line(r.stderr_text);
    const QString from_stdout = answer_first_line(r.stdout_text);
    // Standard error may hold only chatter (monkey's argument echo, am's "Warning: ...") while
    // the refusal came on standard output.
    if (!from_stderr.isEmpty() && (is_refusal_line(from_stderr) || !is_refusal_line(from_stdout)))
        return from_stderr;
    // Standard output wins here if it has any text. When both streams are empty the result is
    // empty too, which refusal_reason relies on to tell silence from an answer.
    return from_stdout.isEmpty() ? from_stderr : from_stdout;
}

QString refusal_reason(const ProcessResult& r)
{
    const QString line = refusal_line(r);
    if (!line.isEmpty())
        return explained_refusal(r.combined(), line);
    if (r.exit_code == 0)
        return QStringLiteral("no answer from the phone");
    // A silent failure still gets a reason: exit code 1 with no output starts from "exit status
    // 1".
    return explained_refusal(r.combined(), QStringLiteral("exit status %1").arg(r.exit_code));
}

bool list_answer_ok(int exit_code, const QString& combined_output)
{
    if (exit_code != 0)
        return false;
    // "ERROR:" in capitals is tested separately from the refusal lines. Output without any lines
    // passes the loop, so exit 0 with nothing printed counts as an empty list.
    for (const QString& line : answer_lines(combined_output))
        if (is_refusal_line(line) || line.startsWith(QLatin1String("ERROR:")))
            return false;
    return true;
}

bool transfer_done(const ProcessResult& r)
{
    // "{path}: 3 files pulled, 0 skipped. 21.7 MB/s (...)": the count follows the path adb repeats.
    static const QRegularExpression summary(QStringLiteral("(^|: )\\d+ files? (pulled|pushed)\\b"));
    if (!quietly_accepted(r))
        return false;
    // The count line may be on either stream, so both are searched. It must begin a line or follow
    // ": ", as in "/sdcard/a: 1 file pulled".
    for (const QString* stream : {&r.stderr_text, &r.stdout_text})
        for (const QString& line : answer_lines(*stream))
            if (summary.match(line).hasMatch())
                return true;
    return false;
}
