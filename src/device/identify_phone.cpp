// "Identify": the phone's screen woken and a one-second vibration, on a worker task.
#include "app/brenvo_manager.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "device/identify.h"

void DeviceTracker::identify_phone(const Phone& phone)
{
    if (!phone.valid())
        return;
    m.run_task([this, phone] {
        try {
            // Read each time: the rack's phones are not the phone the window shows.
            const int sdk = m.bridge->read_answer(phone, {QStringLiteral("shell"), QStringLiteral("getprop"), QStringLiteral("ro.build.version.sdk")})
                                .value_or(QString())
                                .trimmed()
                                .toInt();
            const QString woken = identify_refusal(m.bridge->run_adb(phone, wake_screen_command(), 15));
            if (!woken.isEmpty())
                m.log(QStringLiteral("Failed: %1").arg(woken), LogLevel::Warning);
            // Without a level read, the newer form: most phones on a bench today run 12 or later.
            const QString vibrated = identify_refusal(m.bridge->run_adb(phone, vibrate_command(sdk > 0 ? sdk : 31), 15));
            if (!vibrated.isEmpty())
                m.log(QStringLiteral("Vibration not available: %1").arg(vibrated), LogLevel::Warning);
        } catch (const PhoneGone&) {
            // The runner said so.
        } catch (const std::exception& e) {
            m.log(QStringLiteral("Failed: %1").arg(error_text(e)), LogLevel::Error);
        }
    });
}
