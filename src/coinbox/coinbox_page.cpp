// The Coinbox page: built once, in the not-installed form or with its five sections.
#include "ui/page_context.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"
#include "coinbox/coinbox_page.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Installs the layout on the card itself, so the card must not have one yet, and Qt then deletes
// it along with the card. The Flash Settings card builds a grid with the same margins instead.
QVBoxLayout* card_layout(QFrame* card)
{
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(15, 10, 15, 10);
    lay->setSpacing(6);
    return lay;
}

// The accessible name is a copy of the text at this moment and does not follow later changes. The
// two status labels therefore start empty here and are named afterwards through name_value_label.
QLabel* body_label(QWidget* parent, const QString& text)
{
    QLabel* l = make_label(parent, text, 11, false, TEXT_PRIMARY);
    l->setAccessibleName(text);
    return l;
}

// The box is editable, so the user can type a value that is not in the list. Whoever reads it must
// take currentText and be ready for free text.
QComboBox* settings_box(QWidget* parent, const QString& name, const QStringList& items, const QString& first)
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(items);
    // In an editable box this only writes the edit field and leaves the index alone. With "460800
    // (Default)" as `first`, the field shows that entry while currentIndex stays at 0, the "115200
    // (Slow)" item, so reading the box by index would give the wrong value.
    box->setCurrentText(first);
    box->setAccessibleName(name);
    return box;
}

QWidget* column_widget(QWidget* parent)
{
    auto* col = new QWidget(parent);
    auto* lay = new QVBoxLayout(col);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    // Keeps the sections packed at the top when the column is given more height than they need.
    lay->setAlignment(Qt::AlignTop);
    return col;
}
} // namespace

// Keeps the content widget in page_content_ because look_for_esptool may later build the full form
// into the same tab. Exactly one of the two forms is built here.
void CoinboxPage::create_coinbox_tab()
{
    page_content_ = m.create_scrollable_tab(QStringLiteral("Coinbox")).second;
    if (m.esptool_ready) // looked for when the window was made (the frame)
        _build_installed(page_content_);
    else
        _build_not_installed(page_content_);
}

// Runs either when the tab is created or later from look_for_esptool, once the other form has been
// hidden. `content` must already carry a layout, as the columns are added to it without a check.
void CoinboxPage::_build_installed(QWidget* content)
{
    auto* columns = new QWidget(content);
    auto* row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    QWidget* left = column_widget(columns);
    QWidget* right = column_widget(columns);
    // Equal stretch gives both columns the same share of extra width, and the top alignment stops
    // the shorter one from being centred beside the taller one.
    row->addWidget(left, 1, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    content->layout()->addWidget(columns);

    _build_connection_section(left);
    _build_firmware_section(left);
    _build_actions_section(left);
    _build_flash_settings_section(right);
    _build_tips_section(right);
    // Comes last because the posted checks work on widgets that the section builders above have
    // just created.
    _start_timers();
}

// Sets only the widgets of this form. The port box, the board buttons and the settings boxes stay
// null until _build_installed runs, which is why code that can run earlier tests them first. A
// non-null no_esptool_frame means that this form is the one in use.
void CoinboxPage::_build_not_installed(QWidget* content)
{
    no_esptool_frame = new QFrame(content);
    no_esptool_frame->setAccessibleName(QStringLiteral("Coinbox flash tools not installed"));
    auto* lay = new QVBoxLayout(no_esptool_frame);
    lay->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lay->setContentsMargins(0, 40, 0, 0);
    lay->setSpacing(10);
    QLabel* title = make_label(no_esptool_frame, QStringLiteral("Coinbox flash tools not installed"), 12, true, ERROR_COLOR);
    QLabel* hint = make_label(no_esptool_frame, QStringLiteral("Click below to download esptool"), 11, false, TEXT_PRIMARY);
    download_tools_btn = m.kit->_big_btn(no_esptool_frame, QStringLiteral("\u2B07  Download Flash Tools"),
                                         [this] { download_esptool(); });
    look_again_btn = m.kit->_action_btn(no_esptool_frame, QStringLiteral("Look again"), [this] { look_for_esptool(); });
    look_again_btn->setMinimumWidth(140);
    esptool_advice_label = make_label(no_esptool_frame, QString(), 10, false, TEXT_SECONDARY);
    esptool_advice_label->setWordWrap(true);
    esptool_advice_label->setMaximumWidth(520);
    esptool_advice_label->setAlignment(Qt::AlignHCenter);
    // Lets the user copy the advice, by mouse or by keyboard. Keyboard selection needs focus,
    // hence the strong focus policy on the next line.
    esptool_advice_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    esptool_advice_label->setFocusPolicy(Qt::StrongFocus);
    // Stays hidden while empty; _set_esptool_advice shows it with its first text.
    esptool_advice_label->hide();
    // The list type is spelled out because the entries are a mix of QLabel and QPushButton
    // pointers, from which no common element type can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{title, hint, download_tools_btn, look_again_btn, esptool_advice_label})
        lay->addWidget(w, 0, Qt::AlignHCenter);
    content->layout()->addWidget(no_esptool_frame);
}

// Posted by the download task when it ends without a usable tool. "Look again" may have replaced
// the form before the post runs, so a missing label is a normal case here and not an error.
void CoinboxPage::_show_esptool_advice()
{
    if (!esptool_advice_label)
        return;
    _set_esptool_advice(esptool_offline_advice(m.esptool_dir));
}

// Needs the label to exist. One caller tests the label itself, the other tests no_esptool_frame,
// which is set and cleared together with it. The accessible name is renewed with the text so that
// a screen reader does not announce older advice.
void CoinboxPage::_set_esptool_advice(const QString& text)
{
    esptool_advice_label->setText(text);
    esptool_advice_label->setAccessibleName(text);
    esptool_advice_label->show();
}

// Either leaves the form in place with fresh advice, or takes it down and builds the full page in
// the same content widget. The order matters: hide the old form, clear its pointers, then build.
void CoinboxPage::look_for_esptool()
{
    // Once the page has been switched the frame is null, so another call does nothing and cannot
    // add a second set of sections.
    if (!no_esptool_frame)
        return;
    if (!check_esptool()) {
        _set_esptool_advice(QStringLiteral("esptool is still not found.\n") + esptool_offline_advice(m.esptool_dir));
        return;
    }
    m.log(QStringLiteral("esptool found: %1").arg(QDir::toNativeSeparators(get_esptool_path())), LogLevel::Success);
    // Its buttons go with it; deleted later, as this runs from one of them.
    no_esptool_frame->hide();
    // The frame still exists until control returns to the event loop, so it is hidden first to
    // keep the two forms from showing together.
    no_esptool_frame->deleteLater();
    // These pointers would dangle once the frame is deleted. Null is also what the guards here and
    // in _show_esptool_advice look for.
    no_esptool_frame = nullptr;
    download_tools_btn = nullptr;
    look_again_btn = nullptr;
    esptool_advice_label = nullptr;
    _build_installed(page_content_);
}

void CoinboxPage::_build_connection_section(QWidget* column)
{
    m.kit->_section_label(column, QStringLiteral("Connection"));
    QFrame* card = m.kit->_section_frame(column);
    QVBoxLayout* lay = card_layout(card);
    lay->addWidget(body_label(card, QStringLiteral("Port:")));
    auto* row = new QHBoxLayout();
    esp_port_combo = new QComboBox(card);
    esp_port_combo->setEditable(true);
    esp_port_combo->setMinimumWidth(200);
    esp_port_combo->setAccessibleName(QStringLiteral("Serial port"));
    // An entry reads "/dev/ttyUSB0 \u2014 CP2102 USB to UART Bridge Controller": its edit field
    // kept the cursor at the end and so showed the bridge's name with the path scrolled away.
    QObject::connect(esp_port_combo, &QComboBox::currentTextChanged, esp_port_combo, [combo = esp_port_combo](const QString& text) {
        // The tooltip carries the full entry, since the field may be too narrow for it.
        combo->setToolTip(text);
        // Skipped while the field has focus, because currentTextChanged also fires on typing.
        // Sending the cursor to 0 after each key would turn a typed "COM" into "MOC".
        if (combo->lineEdit() && !combo->lineEdit()->hasFocus())
            combo->lineEdit()->setCursorPosition(0);
    });
    row->addWidget(esp_port_combo, 1);
    refresh_ports_btn = m.kit->_action_btn(card, QStringLiteral("\u21BB"), [this] { refresh_esp_ports(); });
    refresh_ports_btn->setAccessibleName(QStringLiteral("Refresh serial ports"));
    row->addWidget(refresh_ports_btn);
    detect_btn = m.kit->_action_btn(card, QStringLiteral("Detect"), [this] { detect_esp32(); });
    row->addWidget(detect_btn);
    lay->addLayout(row);
    // Starts empty and is filled through _set_esp_status.
    esp_status_label = body_label(card, QString());
    name_value_label(esp_status_label, QStringLiteral("Coinbox status"));
    esp_status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lay->addWidget(esp_status_label);
}

void CoinboxPage::_build_firmware_section(QWidget* column)
{
    m.kit->_section_label(column, QStringLiteral("Firmware"));
    QFrame* card = m.kit->_section_frame(column);
    QVBoxLayout* lay = card_layout(card);
    auto* status_row = new QHBoxLayout();
    firmware_status_label = body_label(card, QString());
    name_value_label(firmware_status_label, QStringLiteral("Firmware status"));
    firmware_version_label = make_label(card, QStringLiteral("Latest: v%1").arg(m.names.latest_firmware_version), 11,
                                        false, TEXT_HINT);
    status_row->addWidget(firmware_status_label);
    status_row->addStretch(1);
    status_row->addWidget(firmware_version_label);
    lay->addLayout(status_row);

    auto* buttons = new QHBoxLayout();
    firmware_btn = m.kit->_action_btn(card, QStringLiteral("\u2B07  Download"), [this] { download_firmware(); });
    redownload_firmware_btn = m.kit->_action_btn(card, QStringLiteral("\u21BB  Re-download"), [this] { redownload_firmware(); });
    buttons->addWidget(firmware_btn);
    buttons->addWidget(redownload_firmware_btn);
    browse_btn = m.kit->_action_btn(card, QStringLiteral("Browse..."), [this] { browse_firmware(); });
    buttons->addWidget(browse_btn);
    buttons->addStretch(1);
    lay->addLayout(buttons);

    lay->addWidget(body_label(card, QStringLiteral("File:")));
    esp_firmware_path = new QLineEdit(card);
    esp_firmware_path->setAccessibleName(QStringLiteral("Firmware file"));
    lay->addWidget(esp_firmware_path);
}

void CoinboxPage::_build_actions_section(QWidget* column)
{
    m.kit->_section_label(column, QStringLiteral("Actions"));
    QFrame* card = m.kit->_section_frame(column);
    QVBoxLayout* lay = card_layout(card);
    flash_btn = m.kit->_big_btn(card, QStringLiteral("\u26A1  Flash Firmware"), [this] { flash_esp32(); });
    lay->addWidget(flash_btn);
    auto* grid = new QGridLayout();
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    erase_btn = m.kit->_action_btn(card, QStringLiteral("Factory Reset"), [this] { erase_esp32(); });
    reset_btn = m.kit->_action_btn(card, QStringLiteral("Reset"), [this] { reset_esp32(); });
    info_btn = m.kit->_action_btn(card, QStringLiteral("Info"), [this] { read_esp32_info(); });
    grid->addWidget(erase_btn, 0, 0);
    grid->addWidget(reset_btn, 0, 1);
    grid->addWidget(info_btn, 1, 0);
    // This button is not kept in a member, so _set_board_controls_enabled does not touch it and
    // the driver window can be opened during a board operation.
    grid->addWidget(m.kit->_action_btn(card, QStringLiteral("USB Drivers"), [this] { show_driver_downloads(); }), 1, 1);
    lay->addLayout(grid);
}

void CoinboxPage::_build_flash_settings_section(QWidget* column)
{
    m.kit->_section_label(column, QStringLiteral("Flash Settings"));
    QFrame* card = m.kit->_section_frame(column);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(15, 10, 15, 10);
    grid->setColumnStretch(1, 1);
    esp_baud_combo = settings_box(card, QStringLiteral("Baud rate"),
                                  {"115200 (Slow)", "230400", "460800 (Default)", "921600 (Fast)"}, "460800 (Default)");
    esp_flash_mode = settings_box(card, QStringLiteral("Flash mode"), {"DIO", "QIO", "DOUT", "QOUT"}, "DIO");
    // get_flash_freq hands this text on unchanged, so the items must be bare values. A note such
    // as "(Default)", as in the baud list, would end up in the value.
    esp_flash_freq = settings_box(card, QStringLiteral("Flash speed"), {"40m", "26m", "20m", "80m"}, "40m");
    // Label and box share a row, and the increment comes with the second addWidget. After three
    // pairs `row` is 3, which puts the checkbox on the fourth row, across both columns.
    int row = 0;
    for (auto [text, box] : {std::pair{"Baud Rate:", esp_baud_combo}, std::pair{"Flash Mode:", esp_flash_mode},
                             std::pair{"Flash Speed:", esp_flash_freq}}) {
        grid->addWidget(body_label(card, QString::fromUtf8(text)), row, 0);
        grid->addWidget(box, row++, 1);
    }
    esp_erase_before = new QCheckBox(QStringLiteral("Erase before flash"), card);
    esp_erase_before->setFont(ui_font(11));
    esp_erase_before->setChecked(true);
    grid->addWidget(esp_erase_before, row, 0, 1, 2);
}

void CoinboxPage::_build_tips_section(QWidget* column)
{
    m.kit->_section_label(column, QStringLiteral("Tips"));
    QFrame* card = m.kit->_section_frame(column);
    QVBoxLayout* lay = card_layout(card);
    QLabel* tips = make_label(card,
                              QStringLiteral("\u2022 Hold BOOT button if flash\n  doesn't start\n\n"
                                             "\u2022 Use slower baud rate if\n  flashing fails\n\n"
                                             "\u2022 Make sure USB cable supports\n  data transfer (not charge-only)"),
                              10, false, TEXT_HINT);
    tips->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lay->addWidget(tips);
}

// The delays let the page appear first and spread the start-up checks out: firmware after 100 ms,
// the tool's version after 500, the ports after 1000. When the port scan comes due during a board
// operation, refresh_esp_ports skips it.
void CoinboxPage::_start_timers()
{
    m.post([this] { check_firmware(); }, 100);
    m.post([this] { check_esptool_version(); }, 500);
    m.post([this] { refresh_esp_ports(); }, 1000);
}

// Posts the change instead of making it directly, so worker tasks can call it too. The text is
// captured by value but `color` only as a pointer, so pass a constant that outlives the posted
// call, not a temporary buffer.
void CoinboxPage::_set_esp_status(const QString& text, const char* color)
{
    m.post([this, text, color] {
        set_value_text(esp_status_label, text);
        esp_status_label->setStyleSheet(label_style(color));
    });
}

// Call with false when a board operation starts and with true when it ends. The flag and the
// controls change together here.
void CoinboxPage::_set_board_controls_enabled(bool enabled)
{
    // Greying out the buttons does not stop a refresh that was posted earlier; refresh_esp_ports
    // reads this flag so that it does not empty the port box in mid-operation.
    board_busy = !enabled;
    // The firmware downloads too: a download mid-flash replaced the file being written and took
    // the flash's progress row.
    for (QWidget* w : std::initializer_list<QWidget*>{refresh_ports_btn, detect_btn, browse_btn, firmware_btn,
                                                      redownload_firmware_btn, flash_btn, erase_btn,
                                                      reset_btn, info_btn, esp_port_combo, esp_firmware_path,
                                                      esp_baud_combo, esp_flash_mode, esp_flash_freq, esp_erase_before}) {
        // The controls are null as long as the full form has not been built.
        if (w)
            w->setEnabled(enabled);
    }
}
