/*
 * Asks the phone's package manager about one package and keeps three results apart: listed, not
 * listed, and no usable answer.
 */
#include "operations/app_presence.h"
#include "bridge/bridge.h"
#include "bridge/package_answers.h"
#include "bridge/package_name.h"
#include "bridge/refusal_advice.h"
#include "device/install_state.h"

std::optional<bool> read_app_installed(Bridge& bridge, const Phone& phone, const QString& package, QString* why)
{
    if (!is_valid_package_name(package))
        return false;
    try {
        const ProcessResult r = bridge.run_adb(phone, {"shell", "pm", "list", "packages", package});
        if (!list_answer_ok(r.exit_code, r.combined())) {
            if (why)
                *why = refusal_reason(r);
            return std::nullopt;
        }
        // The argument to pm is a substring filter: asking for "com.example.app" may also list
        // "com.example.app.beta", so a non-empty answer alone proves nothing.
        return package_listed(r.stdout_text, package);
    } catch (const std::exception& e) {
        if (why)
            *why = error_text(e);
        return std::nullopt;
    }
}
