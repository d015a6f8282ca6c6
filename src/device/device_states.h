#pragma once
#include "bridge/host_system.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct DeviceListing;

// One entry of an "adb devices" listing as printed: the serial and the state text after the tab
// ("device", "offline", "no permissions (missing udev rules? ...)", ...).
struct ListedEntry {
    QString serial;
    QString state;
    bool operator==(const ListedEntry&) const = default;
};

// A serial the bridge reaches over the network: "host:port" (adb connect, wireless debugging by
// address) or an mDNS service name ("adb-R58N12ABCDE-vWgJpq._adb-tls-connect._tcp").
bool is_wireless_serial(const QString& serial);

// What the technician reads about an entry that is listed but not usable ("device" gives an
// empty text): the state named and the next step. For "no permissions" the step follows adb's
// reason (a user outside the plugdev group) and the computer (the udev rules package exists by
// that name on Debian and Ubuntu only).
QString listed_state_text(const ListedEntry& entry, HostKind host);

// The same text naming the entry ("Phone {serial} is offline: reconnect wireless debugging"),
// for a warning among several listed entries.
QString named_state_text(const ListedEntry& entry, HostKind host);

// When a state is worth a warning line in the log.
enum class StateWarning {
    Never,       // "device"; "unauthorized" (the phone panel shows the prompt text)
    AtOnce,      // a state the technician has to act on
    WhenLasting, // a passing state ("authorizing", "connecting"), worth a line only when it stays
};
StateWarning listed_state_warning(const QString& state);

// How long a passing state may last before it gets its warning line.
inline constexpr qint64 LASTING_STATE_MS = 60000;

// The phone panel's waiting text for a listing with no usable phone: the text of the first
// entry listed; absent when a phone is usable or nothing is listed.
std::optional<QString> waiting_text_for(const DeviceListing& listing, HostKind host);

// Remembers which entries were already reported, so each serial gets one warning line per state
// it is seen in. An entry that leaves the state (or the listing) is forgotten: coming back to it
// later is reported again.
class ListedStateWarnings {
public:
    // The warning lines due for this listing, seen at `now_ms` (any steady clock).
    QStringList update(const QList<ListedEntry>& entries, qint64 now_ms, HostKind host);

private:
    struct Seen {
        QString state;
        qint64 since_ms = 0;
        bool warned = false;
    };
    QHash<QString, Seen> seen_;
};
