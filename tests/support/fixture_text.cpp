/*
 * Loads a fixture as UTF-8 text from the folder compiled in, and aborts when it cannot be opened.
 */
#include "support/fixture_text.h"
#include "bridge/process_runner.h"

#include <QFile>

QString fixture_text(const QString& relative_path)
{
    QFile f(QStringLiteral(BRENVO_FIXTURES_DIR "/") + relative_path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(relative_path));
    return normalize_line_ends(QString::fromUtf8(f.readAll()));
}
