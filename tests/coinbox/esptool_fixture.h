#pragma once
// Reads a recorded flashing-tool run (tests/fixtures/esptool/, format "esptool-fixture/1":
// "O|" stdout and "E|" stderr lines with <CR>, <ESC>, <SP> and <NOEOL> tokens) into the texts
// the runner hands on: line ends normalised, escape sequences left in.
#include "bridge/process_runner.h"
#include "support/fixture_text.h"

#include <QRegularExpression>

inline ProcessResult esptool_fixture(const QString& name)
{
    ProcessResult r;
    QByteArray out;
    QByteArray err;
    for (const QString& line : fixture_text(QStringLiteral("esptool/") + name).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("#! exit: ")))
            r.exit_code = line.mid(9).trimmed().toInt();
        if (!line.startsWith(QLatin1String("O|")) && !line.startsWith(QLatin1String("E|")))
            continue;
        QString text = line.mid(2);
        const bool no_eol = text.endsWith(QLatin1String("<NOEOL>"));
        text.remove(QStringLiteral("<NOEOL>"));
        text.replace(QStringLiteral("<CR>"), QStringLiteral("\r"));
        text.replace(QStringLiteral("<ESC>"), QStringLiteral("\x1b"));
        text.replace(QStringLiteral("<SP>"), QStringLiteral(" "));
        (line.startsWith(QLatin1Char('O')) ? out : err) += text.toUtf8() + (no_eol ? "" : "\n");
    }
    r.stdout_text = normalize_line_ends(QString::fromUtf8(out));
    r.stderr_text = normalize_line_ends(QString::fromUtf8(err));
    return r;
}
