#pragma once
#include <QString>

class BrenvoManager;
struct DeviceStats;

// The battery card's bar colour: 20 or less red, up to 50 orange, above green.
const char* battery_color(int level);

// Showing the phone worked with: the navigation bar's indicator, name label and picker, the
// Setup page's phone panel and its cards. The device poll tells it what changed (UI thread).
class PhoneDisplay {
public:
    explicit PhoneDisplay(BrenvoManager& m) : m(m) {}

    // The navigation bar's indicator and the phone panel.
    void update_device_display();
    // The phone panel's waiting line (the prompt while only unauthorised phones are listed).
    void set_waiting_text(const QString& text);
    QString waiting_text;
    // The phone panel while adb is missing. After a failed download the waiting line names the
    // missing tool, the advice on getting it stands under the phone and "Retry download" beside
    // the waiting line; all of it goes once adb is found or a retry runs.
    void show_adb_state();
    // "Retry download" (one platform-tools attempt on a worker task).
    void retry_adb_download();
    // Card update for one statistics read, and the cards' texts for no phone.
    void _show_device_stats(const DeviceStats& stats);
    void _clear_device_cards();

private:
    BrenvoManager& m;
};
