/*
 * Holds one phone's listing entry behind a mutex, and two atomic flags: one marks the phone as
 * gone, the other lets in one provisioning run at a time.
 */
#include "device/phone_session.h"

namespace {
// Held by one provisioning run; the phone is free again when the last copy goes.
struct ProvisioningClaim {
    explicit ProvisioningClaim(std::shared_ptr<std::atomic<bool>> flag) : flag(std::move(flag)) {}
    ~ProvisioningClaim() { flag->store(false); }
    ProvisioningClaim(const ProvisioningClaim&) = delete;
    ProvisioningClaim& operator=(const ProvisioningClaim&) = delete;
    std::shared_ptr<std::atomic<bool>> flag;
};
} // namespace

PhoneSession::PhoneSession(const ListedEntry& entry) : entry_(entry) {}

PhoneSession::~PhoneSession() = default;

QString PhoneSession::name() const
{
    std::lock_guard lock(mutex_);
    return entry_.serial;
}

ListedEntry PhoneSession::entry() const
{
    std::lock_guard lock(mutex_);
    return entry_;
}

void PhoneSession::rename(const ListedEntry& entry)
{
    std::lock_guard lock(mutex_);
    entry_ = entry;
}

void PhoneSession::end()
{
    // The exchange lets only the first call through, so left() is sent once however often the
    // session is ended.
    if (!ended_.exchange(true))
        emit left();
}

std::shared_ptr<void> PhoneSession::claim()
{
    // Test and set are one step: of two runs asking at once, exactly one sees false and gets the
    // claim.
    if (claimed_->exchange(true))
        return nullptr;
    return std::make_shared<ProvisioningClaim>(claimed_);
}

QString PhoneSession::provisioning_refusal(const QString& serial)
{
    return QStringLiteral("A provisioning run is still working on %1").arg(serial);
}
