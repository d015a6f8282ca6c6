// Reading the phone's properties and the launcher's version.
#include "core/services.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "device/device_tracker.h"
#include "bridge/launcher_app.h"
#include "device/device_facts.h"

// Returns true when the facts were stored and the phone is still the current one. The properties
// are required, the launcher version is optional. The phone is checked again after the reads,
// because it can leave while the adb commands run.
bool DeviceTracker::get_device_info(const Phone& phone)
{
    if (!is_current(phone))
        return false;
    QMap<QString, QString> info;
    try {
        for (const char* prop : {"ro.product.model", "ro.product.brand", "ro.build.version.release",
                                 "ro.build.version.sdk"}) {
            const QString key = QString::fromLatin1(prop);
            info.insert(key, bridge.run_adb(phone, {QStringLiteral("shell"), QStringLiteral("getprop"), key}).stdout_text.trimmed());
        }
    } catch (const std::exception& e) {
        // One failed property abandons the whole local map, so the session keeps its earlier
        // facts.
        log_failure(s.log, QStringLiteral("Failed to get device info: "), e);
        return false;
    }
    QString version;
    try {
        const ProcessResult r = bridge.run_adb(phone, launcher_cmd::version());
        version = parse_version_name(r.stdout_text);
    } catch (const std::exception&) {
        // An empty version still lets the properties through; the panel then hides its version
        // line.
        version.clear();
    }
    // A read that ends after its phone left (or another was taken up) describes no phone shown.
    info.insert(QStringLiteral("brenvo_version"), version);
    const PhoneSessions::Session session = session_of(phone);
    if (phone.stopped() || !session)
        return false;
    session->brenvo_flavor.set(flavor_of(version));
    session->device_info.set(info);
    session->tell_facts_changed();
    // The facts stay in the phone's own session even when another phone is current by now; what is
    // skipped is the redraw and the statistics.
    if (!is_current(phone))
        return false;
    s.tasks.post([this] { emit display_changed(); });
    // The task holds its own copy of phone but a bare this, so the tracker must still exist when
    // it runs.
    s.tasks.post([this, phone] { _fetch_device_stats(phone); }, 100);
    return true;
}
