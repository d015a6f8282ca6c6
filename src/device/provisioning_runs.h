#pragma once
#include <QSet>
#include <QString>
#include <memory>
#include <mutex>

// The phones a provisioning run (an install wizard, or a phone's row of the rack) is working on:
// one run per phone, since two runs on one phone interleave their commands (a device-owner build
// installed while the other run makes the launcher home, the program then believing the wrong
// mode). A run holds its claim while it may still send a command and drops it when it ends.
// Safe from any thread.
class ProvisioningRuns {
public:
    ProvisioningRuns() : state_(std::make_shared<State>()) {}

    // The claim on `serial` for one run, or null when another run holds the phone. The phone is
    // free again once the last copy of the claim is dropped.
    std::shared_ptr<void> claim(const QString& serial)
    {
        std::lock_guard lock(state_->mutex);
        if (state_->serials.contains(serial))
            return nullptr;
        state_->serials.insert(serial);
        return std::make_shared<Claim>(state_, serial);
    }

    bool working_on(const QString& serial) const
    {
        std::lock_guard lock(state_->mutex);
        return state_->serials.contains(serial);
    }

    // The line a refused operation shows and logs.
    static QString refusal(const QString& serial)
    {
        return QStringLiteral("A provisioning run is still working on %1").arg(serial);
    }

private:
    struct State {
        std::mutex mutex;
        QSet<QString> serials;
    };
    struct Claim {
        Claim(std::shared_ptr<State> state, QString serial) : state(std::move(state)), serial(std::move(serial)) {}
        ~Claim()
        {
            std::lock_guard lock(state->mutex);
            state->serials.remove(serial);
        }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;
        std::shared_ptr<State> state;
        QString serial;
    };
    // Shared with the claims, which may be dropped on a worker after the program's object is gone.
    std::shared_ptr<State> state_;
};
