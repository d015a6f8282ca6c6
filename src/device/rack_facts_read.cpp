// What the rack lists of a phone, read by its session: the rack keeps no facts of its own.
#include "bridge/bridge.h"
#include "bridge/launcher_app.h"
#include "core/services.h"
#include "device/device_tracker.h"
#include "device/install_state.h"

void DeviceTracker::read_rack_facts(const PhoneSessions::Session& session, bool again,
                                    std::function<void(const RackPhoneFacts&)> done)
{
    // Even an answer known at once goes through tasks.post, so done takes the same road in all
    // three cases.
    if (!session || session->ended()) {
        s.tasks.post([done = std::move(done)] { done(RackPhoneFacts{}); });
        return;
    }
    if (!again)
        if (const std::optional<RackPhoneFacts> known = session->rack_facts.get()) {
            s.tasks.post([done = std::move(done), f = *known] { done(f); });
            return;
        }
    const Phone phone = session->phone();
    // The task holds the session by shared pointer, so the facts have a place to go even if the
    // phone leaves during the reads.
    s.tasks.run([this, session, phone, done = std::move(done)] {
        RackPhoneFacts f;
        auto run = [&](const QStringList& args) { return bridge.read_answer(phone, args); };
        auto prop = [&](const char* name) {
            return run({QStringLiteral("shell"), QStringLiteral("getprop"), QString::fromLatin1(name)}).value_or(QString()).trimmed();
        };
        f.model = prop("ro.product.model");
        f.release = prop("ro.build.version.release");
        // One dump gives both the count and the mode. Without an answer the count stays absent,
        // which is not the same as zero accounts.
        const std::optional<QString> accounts = run({QStringLiteral("shell"), QStringLiteral("dumpsys"), QStringLiteral("account")});
        f.accounts = accounts ? account_count(*accounts) : std::nullopt;
        f.accounts_mode = accounts ? mode_from_accounts(*accounts) : DeviceMode::Unknown;
        // Left absent when the list could not be read, so that a failed read does not pass for
        // "not installed".
        if (const std::optional<QString> listed = run(launcher_cmd::is_installed()))
            f.launcher_installed = launcher_listed(*listed);
        if (const std::optional<QString> dump = run(launcher_cmd::device_policy()))
            f.other_owner = other_owner_of(device_owner_package(*dump));
        // Stored before the signal, so that a watcher that reads rack_facts in answer to it finds
        // the new values.
        session->rack_facts.set(f);
        session->tell_facts_changed();
        s.tasks.post([done, f] { done(f); });
    });
}
