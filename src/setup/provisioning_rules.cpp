/*
 * Turns install answers into a retry decision or status text, and a menu version into a download
 * URL and local file name.
 */
#include "setup/provisioning_rules.h"
#include "bridge/package_answers.h"
#include "bridge/refusal_advice.h"

bool install_needs_bypass_retry(const ProcessResult& r)
{
    return !install_accepted(r) && install_refusal_code(r) == QLatin1String("INSTALL_FAILED_VERIFICATION_FAILURE");
}

QString first_chars(const QString& output, int n)
{
    return output.left(n);
}

QString refused_text(const ProcessResult& r)
{
    const QString output = r.combined();
    if (output.trimmed().isEmpty())
        return refusal_reason(r);
    return explained_refusal(output, first_chars(output));
}

QString version_from_menu(const QString& entry)
{
    QString v = entry;
    // Strips every leading "v", so "vv4.2" also gives "4.2"; the capital L keeps "Latest" whole.
    while (v.startsWith(QLatin1Char('v')))
        v.remove(0, 1);
    return v;
}

ApkSource apk_source(const QString& version, const QString& dir_url, const QString& latest_url,
                     const QString& latest_file, QString (*file_for_version)(const QString&))
{
    if (version.isEmpty() || version == QLatin1String("Latest"))
        return {latest_url, latest_file};
    const QString file = file_for_version(version);
    // Joined without a separator, so dir_url must bring its own trailing slash.
    return {dir_url + file, file};
}
