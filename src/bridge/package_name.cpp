/*
 * Checks package ids and quotes text as a single literal word for the phone's shell.
 */
#include "bridge/package_name.h"
#include <QRegularExpression>

bool is_valid_package_name(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)+$"));
    return name.size() <= 255 && re.match(name).hasMatch();
}

QString shell_quoted(const QString& text)
{
    QString inner = text;
    // Closes the quote, adds an escaped one and reopens: it's becomes 'it'\''s'.
    inner.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}
