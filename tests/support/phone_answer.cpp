/*
 * Rebuilds a ProcessResult from up to two recorded text files and the exit code given by the
 * caller.
 */
#include "support/phone_answer.h"
#include "support/fixture_text.h"

#include <QFile>

ProcessResult phone_answer(const QString& name, int exit_code)
{
    const auto read_if_there = [](const QString& file) {
        return QFile::exists(QStringLiteral(BRENVO_FIXTURES_DIR "/") + file) ? fixture_text(file) : QString();
    };
    ProcessResult r;
    r.exit_code = exit_code;
    r.stdout_text = read_if_there(name + QStringLiteral(".txt"));
    r.stderr_text = read_if_there(name + QStringLiteral(".stderr.txt"));
    // Two empty texts are accepted only when the ".txt" file exists, so a silent command passes
    // and a misspelt name aborts.
    if (r.stdout_text.isEmpty() && r.stderr_text.isEmpty()
        && !QFile::exists(QStringLiteral(BRENVO_FIXTURES_DIR "/") + name + QStringLiteral(".txt")))
        qFatal("missing fixture %s", qPrintable(name));
    return r;
}
