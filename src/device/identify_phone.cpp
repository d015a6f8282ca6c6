// "Identify": the phone's screen woken and a one-second vibration, on a worker task.
#include "core/services.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "device/identify.h"

void DeviceTracker::identify_phone(const Phone& phone)
{
    if (!phone.valid())
        return;
    s.tasks.run([this, phone] {
        try {
            // Read each time: the rack's phones are not the phone the window shows.
            const int sdk = bridge.read_answer(phone, {QStringLiteral("shell"), QStringLiteral("getprop"), QStringLiteral("ro.build.version.sdk")})
                                .value_or(QString())
                                .trimmed()
                                .toInt();
            const QString woken = identify_refusal(bridge.run_adb(phone, wake_screen_command(), 15));
            if (!woken.isEmpty())
                s.log.add(QStringLiteral("Failed: %1").arg(woken), LogLevel::Warning);
            // Without a level read, the newer form: most phones on a bench today run 12 or later.
            const QString vibrated = identify_refusal(bridge.run_adb(phone, vibrate_command(sdk > 0 ? sdk : 31), 15));
            if (!vibrated.isEmpty())
                s.log.add(QStringLiteral("Vibration not available: %1").arg(vibrated), LogLevel::Warning);
        } catch (const PhoneGone&) {
            // The runner said so.
        } catch (const std::exception& e) {
            s.log.add(QStringLiteral("Failed: %1").arg(error_text(e)), LogLevel::Error);
        }
    });
}
