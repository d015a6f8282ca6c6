#include "device/install_state.h"
#include "bridge/launcher_app.h"

#include <QRegularExpression>

bool package_listed(const QString& output, const QString& package)
{
    return output.contains(QStringLiteral("package:") + package);
}

bool launcher_listed(const QString& combined_output)
{
    return package_listed(combined_output.trimmed(), QString::fromLatin1(PACKAGE_NAME));
}

bool launcher_is_device_owner(const QString& combined_output)
{
    return combined_output.contains(QLatin1String("Device Owner:"))
           && combined_output.contains(QLatin1String(PACKAGE_NAME));
}

QString mode_from_accounts(const QString& combined_output)
{
    static const QRegularExpression count(QStringLiteral("Accounts:\\s*(\\d+)"));
    const QRegularExpressionMatch m = count.match(combined_output);
    if (!m.hasMatch())
        return QStringLiteral("unknown");
    // Compared as text so that a count of any length is read correctly.
    const bool none = m.captured(1).count(QLatin1Char('0')) == m.captured(1).size();
    return none ? QStringLiteral("superadmin") : QStringLiteral("normal");
}

QString mode_for_installed_launcher(const QString& flavor, bool is_device_owner)
{
    if (flavor == QLatin1String("deviceowner"))
        return QStringLiteral("superadmin");
    if (flavor == QLatin1String("normal"))
        return QStringLiteral("normal");
    return is_device_owner ? QStringLiteral("superadmin") : QStringLiteral("normal");
}
