// Showing the connection state: the navigation bar's indicator, the phone panel and the cards.
#include "app/brenvo_manager.h"
#include "app/palette.h"
#include "device/device_facts.h"
#include "device/device_stats.h"
#include "setup/card_bar.h"
#include "setup/phone_canvas.h"

#include <QLabel>
#include <QProgressBar>

namespace {
// setStyleSheet replaces the label's whole sheet, so the transparent background has to be given
// again with each colour.
void set_indicator(QLabel* indicator, const QString& text, const char* color)
{
    indicator->setText(text);
    indicator->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QString::fromLatin1(color)));
}
} // namespace

// Rebuilds the connection display from the manager's present state. The connected branch leaves
// the storage and battery cards alone, since _show_device_stats fills them; the other branch
// clears them, so that no figures of a phone that left stay on show.
void BrenvoManager::update_device_display()
{
    PhoneCanvas* canvas = phone_canvas;
    const bool connected = device_connected;
    // _phone_app_version_id is in neither of these two lists, because it also depends on whether a
    // version was read.
    for (int id : {_phone_title_id, _phone_steps_id, waiting_label_id})
        canvas->set_visible(id, !connected);
    for (int id : {_phone_connected_icon_id, _phone_device_name_id, _phone_device_details_id, _phone_serial_id})
        canvas->set_visible(id, connected);

    if (connected) {
        const QMap<QString, QString> info = device_info.get();
        const QString serial = current_device.get();
        const QString name = device_display_name(info, serial);
        set_indicator(device_indicator, QStringLiteral("\u25CF Connected"), INDICATOR_CONNECTED);
        device_name_label->setText(name);
        canvas->set_text(_phone_device_name_id, name);
        canvas->set_text(_phone_device_details_id, device_details_text(info));
        canvas->set_text(_phone_serial_id, QStringLiteral("Serial: %1").arg(serial));
        // An absent key and a version that could not be read both give an empty string here; the
        // line is then hidden instead of showing a bare "Brenvo v".
        const QString version = info.value(QStringLiteral("brenvo_version"));
        canvas->set_text(_phone_app_version_id, version.isEmpty() ? QString() : QStringLiteral("Brenvo v") + version);
        canvas->set_visible(_phone_app_version_id, !version.isEmpty());
    } else {
        set_indicator(device_indicator, QStringLiteral("\u25CF No Device"), INDICATOR_NO_DEVICE);
        device_name_label->setText(QString());
        canvas->set_visible(_phone_app_version_id, false);
        // This overwrites the text shown so far, so a more specific waiting text has to be set
        // after this function has run.
        set_waiting_text(QStringLiteral("\u23F3 Waiting for device..."));
        _clear_device_cards();
    }
}

void BrenvoManager::set_waiting_text(const QString& text)
{
    waiting_text = text;
    phone_canvas->set_text(waiting_label_id, text);
}

void BrenvoManager::_show_device_stats(const DeviceStats& stats)
{
    const auto gib = [](double v) { return gib_text(v) + QLatin1Char('G'); };
    set_bar_fraction(storage_int_bar, stats.storage.used_fraction);
    storage_int_avail->setText(QStringLiteral("Available:  ") + gib(stats.storage.available_gib));
    storage_int_total->setText(QStringLiteral("Total space:  ") + gib(stats.storage.total_gib));
    set_bar_fraction(storage_ram_bar, stats.memory.used_fraction);
    storage_ram_avail->setText(QStringLiteral("Available:  ") + gib(stats.memory.available_gib));
    storage_ram_total->setText(QStringLiteral("Total:  ") + gib(stats.memory.total_gib));
    // The level is a percentage while the bar takes a fraction: 45 becomes 0.45. The colour is
    // chosen from the percentage itself.
    set_bar_fraction(battery_bar, stats.battery.level / 100.0);
    set_bar_color(battery_bar, battery_color(stats.battery.level));
    battery_label->setText(battery_level_text(stats.battery));
}

// Puts dashes where _show_device_stats writes figures. The words before them have to match in
// both, or the labels change their wording on a disconnect.
void BrenvoManager::_clear_device_cards()
{
    for (QProgressBar* bar : {storage_int_bar, storage_ram_bar, battery_bar})
        set_bar_fraction(bar, 0.0);
    storage_int_avail->setText(QStringLiteral("Available:  --"));
    storage_ram_avail->setText(QStringLiteral("Available:  --"));
    storage_int_total->setText(QStringLiteral("Total space:  --"));
    storage_ram_total->setText(QStringLiteral("Total:  --"));
    battery_label->setText(QStringLiteral("Level:  --"));
}
