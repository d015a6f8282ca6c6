// The serial port box, the settings boxes and the USB driver window.
#include "ui/page_context.h"
#include <QMainWindow>
#include "ui/palette.h"
#include "ui/widget_kit.h"
#include "coinbox/coinbox_page.h"
#include "coinbox/serial_ports.h"
#include "coinbox/usb_serial.h"

#include <QComboBox>
#include <QDialog>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

// Replaces the list with a new scan and selects its first entry. It does nothing before the tool
// is ready, before the box exists or while a board operation runs, so the timer and the button can
// both call it freely.
void CoinboxPage::refresh_esp_ports()
{
    if (!m.esptool_ready || !esp_port_combo || board_busy)
        return;
    QStringList ports;
    try {
        const QString dev = m.settings.serial_dev_dir.isEmpty() ? QStringLiteral("/dev") : m.settings.serial_dev_dir;
        ports = scan_serial_ports(platform_system(m.settings), dev);
    } catch (const std::exception& e) {
        m.log(QStringLiteral("Error scanning ports: %1").arg(QString::fromStdString(e.what())), LogLevel::Error);
        // Returns before the box is cleared, so a failed scan leaves the earlier entries and the
        // chosen port as they were.
        return;
    }
    // The board's bridge first and chosen: a laptop also lists ttyS*, Bluetooth and modem ports.
    const QHash<QString, UsbSerialId> ids = m.settings.serial_usb_ids ? *m.settings.serial_usb_ids : system_usb_ids();
    esp_port_combo->clear();
    for (const PortChoice& choice : order_serial_ports(ports, [&ids](const QString& p) { return usb_id_of(ids, p); }))
        esp_port_combo->addItem(choice.label);
    if (ports.isEmpty()) {
        // The box is editable, so its text is emptied explicitly; otherwise a port that has gone
        // could still be read from the field.
        esp_port_combo->setCurrentText(QString());
        m.log(QStringLiteral("No serial ports found"), LogLevel::Warning);
        return;
    }
    // An earlier choice or a typed port is not restored: after a refresh the first entry is the
    // chosen one.
    esp_port_combo->setCurrentIndex(0);
    m.log(QStringLiteral("Found %1 serial port(s)").arg(ports.size()), LogLevel::Success);
}

// Reads the edit field, so the text may be a picked label or something typed by hand;
// port_from_text turns either into the result. Without the box there is no port.
std::optional<QString> CoinboxPage::get_selected_port() const
{
    return esp_port_combo ? port_from_text(esp_port_combo->currentText()) : std::nullopt;
}

// Unlike get_selected_port, the three settings getters do not test their box, so they may be
// called only after the full form has been built.
QString CoinboxPage::get_baud_rate() const
{
    return baud_from_text(esp_baud_combo->currentText());
}

QString CoinboxPage::get_flash_mode() const
{
    return flash_mode_from_text(esp_flash_mode->currentText());
}

// No conversion here: "40m" is returned as "40m", and typed text goes through as it stands.
QString CoinboxPage::get_flash_freq() const
{
    return esp_flash_freq->currentText();
}

void CoinboxPage::show_driver_downloads()
{
    auto* win = new QDialog(m.root);
    // Each call creates a new dialog. Without this, closed ones would pile up as hidden children
    // of the main window until it goes.
    win->setAttribute(Qt::WA_DeleteOnClose);
    win->setWindowTitle(QStringLiteral("USB Drivers"));
    win->setObjectName(QStringLiteral("usb_drivers_window"));
    auto* outer = new QVBoxLayout(win);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QWidget(win);
    frame->setStyleSheet(QStringLiteral("background: %1;").arg(WHITE));
    outer->addWidget(frame);
    auto* lay = new QVBoxLayout(frame);
    lay->setContentsMargins(20, 20, 20, 20);
    lay->setSpacing(10);
    lay->addWidget(make_label(frame, QStringLiteral("Download USB-to-Serial Drivers"), 14, true, TEXT_PRIMARY), 0, Qt::AlignHCenter);
    lay->addWidget(make_label(frame, QStringLiteral("Select driver based on your coinbox chip:"), 11, false, TEXT_PRIMARY), 0, Qt::AlignHCenter);
    // The site's base address comes from the settings and must not end in a slash, as the path
    // appended here starts with one.
    const QString ch340 = m.settings.ch340_driver_site_url + QStringLiteral("/downloads/CH341SER_EXE.html");
    const QString cp210x = m.settings.cp210x_driver_site_url + QStringLiteral("/developers/usb-to-uart-bridge-vcp-drivers");
    for (const auto& [text, url] : {std::pair{QStringLiteral("CH340/CH341 Driver"), ch340},
                                    std::pair{QStringLiteral("CP2102 Driver (Silicon Labs)"), cp210x}}) {
        // `url = url` makes a copy inside the handler. The pair lives only as long as the loop,
        // while the click comes long after it.
        lay->addWidget(m.kit->_action_btn(frame, text, [this, win, url = url] {
            m.dialogs->open_url(url); // a browser that does not open is not reported
            win->close();
        }));
    }
    QLabel* hint = make_label(frame, QStringLiteral("Most coinboxes use CH340.\nInstall driver and restart computer."), 10, false, TEXT_HINT);
    hint->setAlignment(Qt::AlignHCenter);
    lay->addWidget(hint);
    lay->addWidget(m.kit->_action_btn(frame, QStringLiteral("Close"), [win] { win->close(); }));
    win->adjustSize();
    win->setFixedSize(win->sizeHint());
    const QRect r = m.root->geometry();
    // Centres the dialog on the main window. With the window at x 100 and 800 wide, a dialog 300
    // wide goes to 100 + 400 - 150 = 350.
    win->move(r.x() + r.width() / 2 - win->width() / 2, r.y() + r.height() / 2 - win->height() / 2);
    // Holds the input from the start: a window-modal dialog has nothing to wait 200 ms for.
    win->setWindowModality(Qt::WindowModal);
    // Returns at once instead of waiting for the dialog. The modality has to be set before this
    // call, as Qt does not apply a change to a window already shown.
    win->show();
}
