#include "bridge/phone.h"
#include "bridge/phone_answers.h"
#include "bridge/answer_lines.h"

#include <QStringList>

// adb's own words when the phone named with -s is not there any more:
// "adb: device 'SERIAL' not found" (tests/fixtures/android/adb-shell.serial-not-found.adb-modern.stderr.txt) and
// "adb: device offline" / "error: device offline" (adb-shell.offline..., adb-reboot.offline...). They come from the host tool, never from a
// command on the phone, so they are looked for in adb's own words only (adb_own_words). A phone named by its
// connection (-t) that has left gets "no device with transport id '{id}'" instead.
bool reboot_sent(const ProcessResult& r)
{
    return quietly_accepted(r);
}

QString adb_own_words(const QStringList& args, const ProcessResult& r)
{
    const bool sync = !args.isEmpty() && (args.first() == QLatin1String("push") || args.first() == QLatin1String("pull"));
    return sync ? r.stderr_text + QLatin1Char('\n') + r.stdout_text : r.stderr_text;
}

bool answer_says_phone_gone(const QString& stderr_text, const Phone& phone)
{
    if (phone.transport_id().isEmpty() ? stderr_text.contains(QStringLiteral("device '%1' not found").arg(phone.adb_serial()))
                                       : stderr_text.contains(QStringLiteral("no device with transport id '%1'").arg(phone.transport_id())))
        return true;
    for (const QString& line : stderr_text.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        // push and pull ask for the phone's features first and say so.
        if (t == QLatin1String("adb: device offline") || t == QLatin1String("error: device offline")
            || t == QLatin1String("adb: error: failed to get feature set: device offline"))
            return true;
    }
    return false;
}
