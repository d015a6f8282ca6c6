// Showing the connection state: the navigation bar's indicator, the phone panel and the cards.
#include "app/phone_display.h"
#include "app/brenvo_manager.h"
#include "device/device_tracker.h"
#include "bridge/bridge.h"
#include "setup/setup_page.h"
#include "ui/palette.h"
#include "device/device_facts.h"
#include "device/device_stats.h"
#include "setup/card_bar.h"
#include "setup/phone_canvas.h"

#include <QColor>
#include <QComboBox>
#include <QSignalBlocker>
#include <QLabel>
#include <QStandardItemModel>
#include <QProgressBar>
#include <QPushButton>

namespace {
// The picker's entries, rebuilt only when they changed (an open list is not disturbed by a
// poll that lists the same phones); the phone worked with is the one selected.
void fill_picker(QComboBox* picker, const QList<PickerEntry>& entries, const QString& current)
{
    // Holds back the picker's signals until return, so clearing, filling and selecting here don't
    // look like the user's choice to connected slots.
    const QSignalBlocker quiet(picker);
    // Serial, text and enabled state must all match in order. A phone that only changes from not
    // ready to ready therefore still causes a rebuild.
    bool same = picker->count() == entries.size();
    for (int i = 0; same && i < entries.size(); ++i)
        same = picker->itemData(i).toString() == entries[i].serial && picker->itemText(i) == entries[i].text &&
               picker->model()->flags(picker->model()->index(i, 0)).testFlag(Qt::ItemIsEnabled) == entries[i].ready;
    if (!same) {
        picker->clear();
        // The cast gives null for another kind of model; the entries are then added without
        // greying or accessible text.
        auto* model = qobject_cast<QStandardItemModel*>(picker->model());
        for (const PickerEntry& e : entries) {
            picker->addItem(e.text, e.serial);
            QStandardItem* item = model ? model->item(picker->count() - 1) : nullptr;
            if (item && !e.ready) {
                // Greyed and skipped by the arrows; still read out with its state.
                item->setEnabled(false);
                item->setForeground(QColor(QString::fromLatin1(TEXT_HINT)));
            }
            if (item)
                item->setData(e.text, Qt::AccessibleTextRole);
        }
    }
    // Runs even when the list was kept, since the current phone can change alone. A serial that
    // isn't listed gives index -1, which leaves nothing selected.
    picker->setCurrentIndex(picker->findData(current));
}

void set_indicator(QLabel* indicator, const QString& text, const char* color)
{
    indicator->setText(text);
    indicator->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(QString::fromLatin1(color)));
}
} // namespace

const char* battery_color(int level)
{
    // The lowest limit is tested first and both limits are inclusive: 20 stops here, 21 and 50 at
    // the next test, and 51 falls through.
    if (level <= 20)
        return ERROR_COLOR;
    if (level <= 50)
        return WARNING_COLOR;
    return SUCCESS_COLOR;
}

void PhoneDisplay::update_device_display()
{
    PhoneCanvas* canvas = m.setup->phone_canvas;
    // Read once, so the visibility and the texts set below describe the same session.
    const PhoneSessions::Session phone = m.session();
    const bool connected = phone != nullptr;
    for (int id : {m.setup->_phone_title_id, m.setup->_phone_steps_id, m.setup->waiting_label_id})
        canvas->set_visible(id, !connected);
    for (int id : {m.setup->_phone_connected_icon_id, m.setup->_phone_device_name_id, m.setup->_phone_device_details_id, m.setup->_phone_serial_id})
        canvas->set_visible(id, connected);

    const QList<PickerEntry> entries = m.device->picker.get();
    const bool several = entries.size() > 1;
    // With one entry or none the picker is hidden and keeps its old entries; fill_picker compares
    // them again when several phones are listed.
    if (several)
        fill_picker(m.device_picker, entries, connected ? phone->name() : QString());
    m.device_picker->setVisible(several);
    m.identify_button->setVisible(several && connected);
    m.device_name_label->setVisible(!several);
    // Counts ready phones, not picker entries: two entries with one ready phone show the picker
    // but not the rack entry.
    m.setup->show_rack_entry(m.device->ready_phones().size() > 1);

    if (connected) {
        const QMap<QString, QString> info = phone->device_info.get();
        const QString serial = phone->name();
        const QString name = device_display_name(info, serial);
        set_indicator(m.device_indicator, QStringLiteral("\u25CF Connected"), INDICATOR_CONNECTED);
        m.device_name_label->setText(name);
        canvas->set_text(m.setup->_phone_device_name_id, name);
        canvas->set_text(m.setup->_phone_device_details_id, device_details_text(info));
        canvas->set_text(m.setup->_phone_serial_id, QStringLiteral("Serial: %1").arg(Phone(serial).adb_serial()));
        const QString version = info.value(QStringLiteral("brenvo_version"));
        canvas->set_text(m.setup->_phone_app_version_id, version.isEmpty() ? QString() : QStringLiteral("Brenvo v") + version);
        // Left out of the loops above because this row needs a reported version as well as a
        // connected phone.
        canvas->set_visible(m.setup->_phone_app_version_id, !version.isEmpty());
    } else {
        set_indicator(m.device_indicator, QStringLiteral("\u25CF No Device"), INDICATOR_NO_DEVICE);
        m.device_name_label->setText(QString());
        canvas->set_visible(m.setup->_phone_app_version_id, false);
        set_waiting_text(QStringLiteral("\u23F3 Waiting for device..."));
        _clear_device_cards();
    }
    // Must come last: the branch above resets the waiting line to the plain prompt, and this call
    // replaces it again if adb is missing.
    show_adb_state();
}

void PhoneDisplay::show_adb_state()
{
    // All three conditions are needed: a running download or one that hasn't failed doesn't count
    // as missing, so the advice and the retry button stay hidden meanwhile.
    const bool missing = !m.adb_ready && m.bridge->adb_download_failed() && !m.bridge->adb_download_running();
    const QString missing_text = QStringLiteral("\u26A0 ADB not found");
    // The prompt is restored only if the line still holds the missing-adb text, so a waiting text
    // set elsewhere, such as the one for unauthorised phones, survives this call.
    if (missing && !m.session())
        set_waiting_text(missing_text);
    else if (waiting_text == missing_text)
        set_waiting_text(QStringLiteral("\u23F3 Waiting for device..."));
    QLabel* advice = m.setup->adb_advice_label;
    // The advice is fetched once, on the first failure, and the label's text is reused afterwards.
    if (missing && advice->text().isEmpty())
        advice->setText(m.bridge->adb_advice());
    advice->setAccessibleName(missing ? advice->text() : QString());
    advice->setVisible(missing);
    m.setup->retry_adb_btn->setVisible(missing);
}

void PhoneDisplay::retry_adb_download()
{
    // Ignores the request when adb is ready or a download is already under way, so a second press
    // can't start another one.
    if (m.adb_ready || m.bridge->adb_download_running())
        return;
    // Hidden at once, because show_adb_state runs again only when the attempt ends; it brings both
    // back if that attempt failed too.
    m.setup->retry_adb_btn->hide();
    m.setup->adb_advice_label->hide();
    m.run_task([this] {
        m.bridge->_auto_download_adb();
        // The widgets are updated through post, not from inside the task that did the download.
        m.post([this] { show_adb_state(); });
    });
}

void PhoneDisplay::set_waiting_text(const QString& text)
{
    // The copy is what show_adb_state compares against, so changes to the waiting line must go
    // through this method.
    waiting_text = text;
    m.setup->phone_canvas->set_text(m.setup->waiting_label_id, text);
}

void PhoneDisplay::_show_device_stats(const DeviceStats& stats)
{
    const auto gib = [](double v) { return gib_text(v) + QLatin1Char('G'); };
    set_bar_fraction(m.setup->storage_int_bar, stats.storage.used_fraction);
    m.setup->storage_int_avail->setText(QStringLiteral("Available:  ") + gib(stats.storage.available_gib));
    m.setup->storage_int_total->setText(QStringLiteral("Total space:  ") + gib(stats.storage.total_gib));
    set_bar_fraction(m.setup->storage_ram_bar, stats.memory.used_fraction);
    m.setup->storage_ram_avail->setText(QStringLiteral("Available:  ") + gib(stats.memory.available_gib));
    m.setup->storage_ram_total->setText(QStringLiteral("Total:  ") + gib(stats.memory.total_gib));
    // The bar takes a fraction from 0 to 1, so a level of 85 becomes 0.85; battery_color gets the
    // level itself.
    set_bar_fraction(m.setup->battery_bar, stats.battery.level / 100.0);
    set_bar_color(m.setup->battery_bar, battery_color(stats.battery.level));
    m.setup->battery_label->setText(battery_level_text(stats.battery));
}

void PhoneDisplay::_clear_device_cards()
{
    // Empties the bars and puts dashes in the texts, so that no figures of the last phone remain.
    // The leading words repeat those in _show_device_stats and must be changed in both places.
    for (QProgressBar* bar : {m.setup->storage_int_bar, m.setup->storage_ram_bar, m.setup->battery_bar})
        set_bar_fraction(bar, 0.0);
    m.setup->storage_int_avail->setText(QStringLiteral("Available:  --"));
    m.setup->storage_ram_avail->setText(QStringLiteral("Available:  --"));
    m.setup->storage_int_total->setText(QStringLiteral("Total space:  --"));
    m.setup->storage_ram_total->setText(QStringLiteral("Total:  --"));
    m.setup->battery_label->setText(QStringLiteral("Level:  --"));
}
