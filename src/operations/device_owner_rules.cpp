#include "operations/device_owner_rules.h"
#include "bridge/answer_lines.h"
#include "bridge/launcher_app.h"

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
