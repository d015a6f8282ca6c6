#include "setup/provisioning_rules.h"
#include "bridge/answer_lines.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"
#include "bridge/refusal_advice.h"

bool install_needs_bypass_retry(const ProcessResult& r)
{
    return !install_accepted(r) && install_refusal_code(r) == QLatin1String("INSTALL_FAILED_VERIFICATION_FAILURE");
}

bool device_owner_step_succeeded(const ProcessResult& r)
{
    // The refusals for a phone with accounts or users read "... there are already some
    // accounts ..." / "... already several users ...", so those tests come before the
    // "already" test here as well.
    const DeviceOwnerOutcome o = judge_set_device_owner(r);
    return o == DeviceOwnerOutcome::Set || o == DeviceOwnerOutcome::AlreadySet;
}

DeviceOwnerOutcome judge_set_device_owner(const ProcessResult& r)
{
    if (accepted_with_line_starting(r, QStringLiteral("Success: Device owner set to")))
        return DeviceOwnerOutcome::Set;
    const QString output = r.combined();
    if (output.contains(QLatin1String("account"), Qt::CaseInsensitive))
        return DeviceOwnerOutcome::AccountsPresent;
    // "Not allowed to set the device owner because there are already several users on the
    // device." (a second user or a work profile) carries "already" too.
    if (output.contains(QLatin1String("several users"), Qt::CaseInsensitive))
        return DeviceOwnerOutcome::SeveralUsers;
    if (output.contains(QLatin1String("already"), Qt::CaseInsensitive))
        return DeviceOwnerOutcome::AlreadySet;
    return DeviceOwnerOutcome::Failed;
}

ExistingOwner owner_after_already(const std::optional<QString>& owner_package)
{
    if (!owner_package || owner_package->isEmpty())
        return ExistingOwner::Unconfirmed;
    return *owner_package == QLatin1String(PACKAGE_NAME) ? ExistingOwner::Launcher : ExistingOwner::OtherApp;
}

bool launch_succeeded(const ProcessResult& r)
{
    return accepted_with_line_starting(r, QStringLiteral("Events injected: "))
        && !r.combined().contains(QLatin1String("error"), Qt::CaseInsensitive);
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
    return {dir_url + file, file};
}
