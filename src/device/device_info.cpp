// Reading the phone's properties and the launcher's version.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "bridge/launcher_app.h"
#include "device/device_facts.h"

void DeviceTracker::get_device_info()
{
    if (!m.device_connected)
        return;
    QMap<QString, QString> info;
    try {
        for (const char* prop : {"ro.product.model", "ro.product.brand", "ro.build.version.release",
                                 "ro.build.version.sdk"}) {
            const QString key = QString::fromLatin1(prop);
            info.insert(key, m.bridge->run_adb({QStringLiteral("shell"), QStringLiteral("getprop"), key}).stdout_text.trimmed());
        }
    } catch (const std::exception& e) {
        m.log(QStringLiteral("Failed to get device info: %1").arg(error_text(e)), LogLevel::Error);
        return;
    }
    QString version;
    try {
        version = parse_version_name(m.bridge->run_adb(launcher_cmd::version()).stdout_text);
    } catch (const std::exception&) {
        version.clear();
    }
    info.insert(QStringLiteral("brenvo_version"), version);
    m.brenvo_flavor.set(flavor_of(version));
    m.device_info.set(info);
    m.post([this] { update_device_display(); });
    m.post([this] { _fetch_device_stats(); }, 100);
}
