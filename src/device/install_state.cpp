/*
 * Judges package lists, dumpsys text and the launcher's flavour without running any command
 * itself. DeviceTracker supplies the text: with the launcher installed, flavour and ownership give
 * the mode. Otherwise, unless the launcher is already owner, another app's ownership is looked for
 * first, and the accounts decide only when there is none. Callers must sort out failed reads
 * beforehand, because an empty dump looks here like a phone without an owner.
 */
#include "device/install_state.h"
#include "bridge/launcher_app.h"

#include <QRegularExpression>

bool package_listed(const QString& output, const QString& package)
{
    return output.contains(QStringLiteral("package:") + package);
}

// "pm list packages X" lists every package whose id contains X: "com.android.launcher" also
// lists com.android.launcher3. Only a line naming the package itself counts.
bool package_line_listed(const QString& output, const QString& package)
{
    const QString wanted = QStringLiteral("package:") + package;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (line.trimmed() == wanted)
            return true;
    return false;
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

QString device_owner_package(const QString& dump)
{
    static const QRegularExpression admin(QStringLiteral("^admin=ComponentInfo\\{([^/}]+)/"));
    const QStringList lines = dump.split(QLatin1Char('\n'));
    // indexOf() matches the pattern against the whole line, so the trailing .* is needed to find a
    // title with text after it.
    const qsizetype start = lines.indexOf(QRegularExpression(QStringLiteral("^\\s*Device Owner:.*")));
    if (start < 0)
        return {};
    QString from_admin;
    // The block's lines are indented deeper than its title; a blank line or the next title ends it.
    const qsizetype indent = lines[start].indexOf(QLatin1Char('D'));
    for (qsizetype i = start + 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const QString text = line.trimmed();
        // With the title at column 2, a line starting at column 4 belongs to the block and one at
        // column 2 ends it.
        if (text.isEmpty() || line.indexOf(text) <= indent)
            break;
        // A "package=" line wins at once, even after an admin line; the admin's package is
        // returned only when the block ends without one.
        if (text.startsWith(QLatin1String("package=")))
            return text.mid(8).trimmed();
        const QRegularExpressionMatch m = admin.match(text);
        if (m.hasMatch() && from_admin.isEmpty())
            from_admin = m.captured(1);
    }
    return from_admin;
}

QString other_owner_of(const QString& owner_package)
{
    return owner_package == QLatin1String(PACKAGE_NAME) ? QString() : owner_package;
}

std::optional<int> account_count(const QString& dump)
{
    static const QRegularExpression count(QStringLiteral("Accounts:\\s*(\\d+)"));
    // Stays absent until the first match, so "Accounts: 0" gives 0 rather than nothing; blocks of
    // 2 and 1 accounts give 3.
    std::optional<int> total;
    for (auto it = count.globalMatch(dump); it.hasNext();)
        total = total.value_or(0) + it.next().captured(1).toInt();
    return total;
}

DeviceMode mode_from_accounts(const QString& combined_output)
{
    static const QRegularExpression count(QStringLiteral("Accounts:\\s*(\\d+)"));
    static const QRegularExpression user(QStringLiteral("^User UserInfo\\{"), QRegularExpression::MultilineOption);
    bool any_line = false;
    bool any_account = false;
    for (auto it = count.globalMatch(combined_output); it.hasNext();) {
        any_line = true;
        // Compared as text so that a count of any length is read correctly.
        const QString digits = it.next().captured(1);
        // A count is zero when all its digits are zeros: "0" has one zero in one digit, while "10"
        // has one in two and so means accounts exist.
        any_account = any_account || digits.count(QLatin1Char('0')) != digits.size();
    }
    if (!any_line)
        return DeviceMode::Unknown;
    qsizetype users = 0;
    // The loop's it.next() is what moves the iterator on; without it the first title would be
    // counted forever.
    for (auto it = user.globalMatch(combined_output); it.hasNext(); it.next())
        ++users;
    // A dump without user titles shows no second user either.
    return any_account || users > 1 ? DeviceMode::Normal : DeviceMode::SuperAdmin;
}

DeviceMode mode_for_installed_launcher(const QString& flavor, bool is_device_owner)
{
    if (flavor == QLatin1String("deviceowner"))
        return DeviceMode::SuperAdmin;
    if (flavor == QLatin1String("normal"))
        return DeviceMode::Normal;
    return is_device_owner ? DeviceMode::SuperAdmin : DeviceMode::Normal;
}
