#pragma once
#include "bridge/host_system.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct DeviceListing;

// One entry of an "adb devices -l" listing: the name the program knows it by and the state
// text ("device", "offline", "no permissions (missing udev rules? ...)", ...), with what the long
// listing adds about its connection.
struct ListedEntry {
    ListedEntry(QString serial = {}, QString state = {}, QString usb = {}, QString transport_id = {})
        : serial(std::move(serial)), state(std::move(state)), usb(std::move(usb)), transport_id(std::move(transport_id))
    {
    }
    QString serial;       // the entry's name (phone_name): the serial, "{serial} #{id}" when shared
    QString state;
    QString usb;          // the "usb:" field as printed ("1-1.4.2"; a number on macOS); empty without
    QString transport_id; // the "transport_id:" field; empty without
    bool operator==(const ListedEntry&) const = default;
};

// Where the entry is plugged in, as the phone lists show it: "Port 1-1.4.2" from a Linux USB path,
// "Wi-Fi" for a network entry, "USB #{transport id}" where the listing gives no path (Windows
// lists none, macOS a location number); empty when the listing says nothing (the short form).
QString port_label(const ListedEntry& entry);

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
