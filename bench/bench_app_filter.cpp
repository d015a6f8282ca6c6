// Per-keystroke rebuild of the app table over 3,000 apps: the search text changes, the model
// and its filter proxy are rebuilt, the count is read. Anchor, measured in the same run: a plain
// loop that copies the same records and matches them case-insensitively, without model or view.
#include "operations/app_listing.h"
#include "apps/app_table_model.h"
#include "harness.h"

#include <QApplication>
#include <QTreeView>

#include <chrono>
#include <cstdio>

namespace {
// The running number i ends every id, so no two ids are equal even though the vendor and word
// pairs repeat after 96 entries. For i = 100 the vendor index is 4 and the word index 12 % 12 = 0,
// giving com.whatsapp.camera100.
QList<AppRecord> realistic_records(int count)
{
    const char* const vendors[] = {"com.google.android", "com.samsung.android", "com.example", "org.mozilla",
                                   "com.whatsapp", "net.sample.games", "de.bank.mobile", "io.kiosk.tools"};
    const char* const words[] = {"camera", "gallery", "my_wallet", "music_player", "browser", "x2go", "notes",
                                 "weather", "maps", "calendar", "chat", "fitness_tracker"};
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids << QStringLiteral("%1.%2%3").arg(QString::fromLatin1(vendors[i % 8]), QString::fromLatin1(words[(i / 8) % 12])).arg(i);
    // The two sets overlap: multiples of 14 are both disabled and system.
    QSet<QString> disabled, system;
    for (int i = 0; i < count; i += 7)
        disabled.insert(ids[i]);
    for (int i = 0; i < count; i += 2)
        system.insert(ids[i]);
    return build_app_records(ids, disabled, system, {});
}

// Returns the mean, not the median or the worst call. The round number goes to fn so that it can
// pick its keystroke; rounds must be above zero because it divides the total.
template <typename Fn>
double per_call_us(Fn&& fn, int rounds)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i)
        fn(i);
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / rounds;
}
} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QList<AppRecord> records = realistic_records(3000);
    // Typing "camera" and deleting it again, so the filter both narrows and widens. "camera"
    // occurs in 256 of the 3,000 ids, the empty text matches all of them. 600 rounds replay the 12
    // texts 50 times.
    const QStringList keystrokes = {"c", "ca", "cam", "came", "camer", "camera", "camer", "came", "cam", "ca", "c", ""};
    const int rounds = 600;

    // The callback hands back a null image, so no icon is loaded or decoded within the timing.
    AppTableModel model([](const QString&) { return QImage(); });
    AppFilterProxy proxy;
    proxy.setSourceModel(&model);
    // The view is attached so that its handling of the model's signals counts towards the rebuild.
    QTreeView view;
    view.setModel(&proxy);
    view.resize(700, 500);
    view.show();
    int shown = 0;
    const double rebuild = per_call_us([&](int i) {
        QList<AppRecord> copy = records; // what update_app_list reads from installed_apps
        model.set_records(copy);
        proxy.set_search(keystrokes[i % keystrokes.size()]);
        shown += proxy.rowCount();
    }, rounds);

    int matched = 0;
    // Takes the same keystroke for the same round number as the rebuild, which makes the two row
    // totals comparable.
    const double anchor = per_call_us([&](int i) {
        const QString needle = keystrokes[i % keystrokes.size()].toLower();
        QList<AppRecord> kept;
        for (const AppRecord& r : records)
            if (needle.isEmpty() || r.package.toLower().contains(needle) || r.name.toLower().contains(needle))
                kept.append(r);
        matched += int(kept.size());
    }, rounds);

    bench::report(QStringLiteral("app filter, per keystroke"), rebuild, anchor, QStringLiteral("us"),
                  QStringLiteral("%1 apps, %2/%3 rows; anchor: plain copy and case-insensitive match loop")
                      .arg(records.size())
                      .arg(shown / rounds)
                      .arg(matched / rounds));
    // Compares the totals over all rounds, not the averages: a single extra row in one round is
    // enough to fail, even where both printed averages round down to the same number.
    if (shown != matched) {
        std::fprintf(stderr, "app filter: the table showed %d rows, the plain match found %d\n", shown / rounds,
                     matched / rounds);
        return 1;
    }
    return bench::exit_code();
}
