#include "operations/app_verification.h"
#include "bridge/answer_lines.h"
#include "bridge/bridge.h"
#include "core/services.h"

namespace {
// Both install-verification settings set to `value`, in this order; true when both took (exit 0
// and no refusal line: an exit-0 "Exception occurred ..." did not set it). A failure skips the
// rest; the runner has logged it and the caller goes on.
bool put_app_verification(Bridge& bridge, const Phone& phone, const QString& value)
{
    try {
        for (const char* key : {"verifier_verify_adb_installs", "package_verifier_enable"})
            if (!quietly_accepted(bridge.run_adb(phone, {"shell", "settings", "put", "global", QString::fromLatin1(key), value})))
                return false;
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
} // namespace

void disable_app_verification(Bridge& bridge, const Phone& phone)
{
    put_app_verification(bridge, phone, QStringLiteral("0"));
}

void enable_app_verification(Bridge& bridge, const Phone& phone, const std::function<void(const QString&)>& warn)
{
    if (put_app_verification(bridge, phone, QStringLiteral("1")))
        return;
    const QString text = QStringLiteral("Install verification could not be switched back on");
    if (warn)
        warn(text);
    else
        bridge.services().log.add(text, LogLevel::Warning);
}
