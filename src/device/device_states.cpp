/*
 * Turns the state text of a listed entry into what is shown or logged about it. listed_state_text
 * chooses the wording from the state, the host and whether the serial is a network one;
 * waiting_text_for applies it to the first entry when no phone is usable, and named_state_text
 * works the serial into it. ListedStateWarnings::update combines this wording with the timing from
 * listed_state_warning. It remembers in seen_ what was already reported, so successive listings
 * have to reach the same object, with times from one clock.
 */
#include "device/device_states.h"
#include "device/device_listing.h"

#include <QRegularExpression>

namespace {
const QString kPrompt = QStringLiteral("\u26A0 Accept USB debugging prompt on phone");

bool is_no_permissions(const QString& state)
{
    // A prefix test, because adb puts its reason after these words in the same state text.
    return state.startsWith(QLatin1String("no permissions"));
}
bool is_passing(const QString& state)
{
    return state == QLatin1String("authorizing") || state == QLatin1String("connecting");
}
bool is_special_mode(const QString& state)
{
    for (const char* mode : {"recovery", "sideload", "bootloader", "rescue"})
        if (state == QLatin1String(mode))
            return true;
    return false;
}

// adb names its reason in brackets: "no permissions (user alice is not in the plugdev group); see
// [...]" when the user lacks the group, "(missing udev rules? user is in the plugdev group)" or
// "(user in plugdev group; are your udev rules wrong?)" when the rules are what is missing.
QString no_permissions_text(const QString& state, HostKind host)
{
    if (host == HostKind::Other)
        return QStringLiteral("USB permission missing: plug the phone in again");
    const QString rules = host == HostKind::DebianLinux
                              ? QStringLiteral("install the Android udev rules (package android-sdk-platform-tools-common)")
                              : QStringLiteral("install your distribution's Android udev rules");
    // "(user alice is not in the plugdev group)" matches, while "(user in plugdev group; are your
    // udev rules wrong?)" does not and gets the advice about the rules alone.
    static const QRegularExpression not_in_group(QStringLiteral("\\(user \\S+ is not in the plugdev group\\)"));
    if (not_in_group.match(state).hasMatch())
        return QStringLiteral("USB permission missing: Add yourself to the plugdev group (sudo usermod -aG plugdev "
                              "$USER), then log in again; %1 and plug the phone in again")
            .arg(rules);
    return QStringLiteral("USB permission missing: %1 and plug the phone in again").arg(rules);
}
} // namespace

bool is_wireless_serial(const QString& serial)
{
    // adb's mDNS transports carry the service type in their serial (_adb-tls-connect._tcp for
    // paired wireless debugging, _adb._tcp for the older unpaired one).
    if (serial.contains(QLatin1String("._adb")) && serial.contains(QLatin1String("._tcp")))
        return true;
    // The last colon is taken, so a host that contains colons itself still splits before the port.
    // The test below rejects a missing colon (-1), an empty host (0) and an empty port.
    const qsizetype colon = serial.lastIndexOf(QLatin1Char(':'));
    if (colon <= 0 || colon == serial.size() - 1)
        return false;
    // The number itself is not needed, just whether it parses: "host:5555" counts as wireless,
    // "host:abc" does not.
    bool port_ok = false;
    (void)serial.mid(colon + 1).toUInt(&port_ok);
    return port_ok;
}

QString port_label(const ListedEntry& entry)
{
    if (is_wireless_serial(entry.serial))
        return QStringLiteral("Wi-Fi");
    // Linux prints the sysfs path of the port: bus, dash, hub ports joined by dots.
    static const QRegularExpression port_path(QStringLiteral("^\\d+-\\d+(\\.\\d+)*$"));
    // "1-1.4.2" matches and becomes "Port 1-1.4.2"; a plain number has no dash, so it falls
    // through to the transport id.
    if (port_path.match(entry.usb).hasMatch())
        return QStringLiteral("Port %1").arg(entry.usb);
    if (!entry.transport_id.isEmpty())
        return QStringLiteral("USB #%1").arg(entry.transport_id);
    return {};
}

QString listed_state_text(const ListedEntry& entry, HostKind host)
{
    const QString& state = entry.state;
    if (state == QLatin1String("device"))
        return {};
    if (state == QLatin1String("unauthorized"))
        return kPrompt;
    if (is_no_permissions(state))
        return no_permissions_text(state, host);
    if (state == QLatin1String("offline")) {
        return is_wireless_serial(entry.serial)
                   ? QStringLiteral("Phone is offline: reconnect wireless debugging")
                   : QStringLiteral("Phone is offline: unplug it, plug it in again, and accept the prompt");
    }
    if (is_special_mode(state))
        return QStringLiteral("Phone is in %1 mode: start it normally").arg(state);
    if (is_passing(state))
        return QStringLiteral("Phone is connecting\u2026");
    // Fallback for a state not handled above. It already contains the serial, which
    // named_state_text checks for so as not to name the phone twice.
    return QStringLiteral("Phone %1 is %2").arg(entry.serial, state);
}

StateWarning listed_state_warning(const QString& state)
{
    if (state == QLatin1String("device") || state == QLatin1String("unauthorized"))
        return StateWarning::Never;
    if (is_passing(state))
        return StateWarning::WhenLasting;
    // States this code does not know also end up here, so they are reported at once instead of
    // being passed over.
    return StateWarning::AtOnce;
}

std::optional<QString> waiting_text_for(const DeviceListing& listing, HostKind host)
{
    if (!listing.serials.isEmpty() || listing.listed.isEmpty())
        return std::nullopt;
    // With no usable phone the first entry is in some state other than "device", so the text is
    // not empty.
    return listed_state_text(listing.listed.first(), host);
}

QString named_state_text(const ListedEntry& entry, HostKind host)
{
    const QString text = listed_state_text(entry, host);
    if (text.isEmpty() || text.contains(entry.serial))
        return text;
    // Six is the length of "Phone ", so "Phone is offline: ..." becomes "Phone S1 is offline:
    // ...". Texts that begin otherwise get "Phone S1: " in front.
    if (text.startsWith(QLatin1String("Phone ")))
        return QStringLiteral("Phone %1 %2").arg(entry.serial, text.mid(6));
    return QStringLiteral("Phone %1: %2").arg(entry.serial, text);
}

// Builds a fresh map from the entries of this listing and then replaces seen_ with it. An entry
// that is gone, or whose state needs no warning, is not carried over and so starts anew when it
// returns.
QStringList ListedStateWarnings::update(const QList<ListedEntry>& entries, qint64 now_ms, HostKind host)
{
    // Beside other entries "Phone is offline" does not say which one is.
    const bool several = entries.size() > 1;
    QStringList out;
    QHash<QString, Seen> still;
    for (const ListedEntry& e : entries) {
        const StateWarning when = listed_state_warning(e.state);
        if (when == StateWarning::Never)
            continue;
        // An unknown serial gives a default Seen with an empty state; that differs from the listed
        // state, so the clock starts now. A change from one state to another restarts it in the
        // same way.
        Seen seen = seen_.value(e.serial);
        if (seen.state != e.state)
            seen = Seen{e.state, now_ms, false};
        // A passing state first seen at 5000 ms is due from 65000 ms on. The check runs only when
        // a listing arrives, so the line appears with the first update after that.
        const bool due = when == StateWarning::AtOnce || now_ms - seen.since_ms >= LASTING_STATE_MS;
        if (!seen.warned && due) {
            const QString step = is_wireless_serial(e.serial) ? QStringLiteral("reconnect wireless debugging")
                                                               : QStringLiteral("unplug it and plug it in again");
            out << (when == StateWarning::AtOnce
                        ? (several ? named_state_text(e, host) : listed_state_text(e, host))
                        : QStringLiteral("Phone %1 has been %2 for over a minute: %3").arg(e.serial, e.state, step));
            seen.warned = true;
        }
        // Stored whether or not a line was due, since since_ms has to survive until a passing
        // state has lasted long enough.
        still.insert(e.serial, seen);
    }
    seen_ = still;
    return out;
}
