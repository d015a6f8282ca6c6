// The Setup page: the phone panel on the left; on the right the swap container (Getting
// Started, Installation, Configure Installation), the Device Info cards and the commands grid.
#include "ui/page_context.h"
#include "ui/lanczos.h"
#include "device/device_tracker.h"
#include "setup/setup_page.h"
#include "ui/palette.h"
#include "app/startup_steps.h"
#include "ui/widget_kit.h"
#include "setup/card_bar.h"
#include "setup/phone_canvas.h"
#include "setup/version_menu.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <future>

// Resources of a static library are registered by hand (outside any namespace).
static void register_setup_assets()
{
    // Q_INIT_RESOURCE declares a function at the point of use, and inside a namespace that name
    // would not link. Until this has run, paths under ":/assets/" may find nothing. Calling it
    // again does no harm, and the page does so from two threads.
    Q_INIT_RESOURCE(assets);
}

namespace {
// Logical pixels. The picture is made in device pixels from the same two numbers, so a change here
// resizes the canvas and its picture together.
constexpr int kCanvasWidth = 260;
constexpr int kCanvasHeight = 520;
// Wrap width for the canvas texts filled in later: 260 - 60 = 200 px, which leaves 30 px free on
// either side of a centred line.
constexpr int kWrap = kCanvasWidth - 60;
const QString kPictureName = QStringLiteral("Phone Mockup.png");

// The phone picture from the asset folder, else the copy built into the program.
QImage phone_picture(const QString& asset_dir)
{
    // This runs on the worker thread started in _build_phone_panel. The built-in path below needs
    // the registration, so the function makes sure of it and does not depend on its caller.
    register_setup_assets();
    // Order matters: the file on disk wins over the built-in copy. A missing file and one that
    // cannot be decoded both give a null QImage, so either moves the loop on to the next path.
    // QImage, unlike QPixmap, may be used away from the GUI thread.
    for (const QString& path : {QDir(asset_dir).filePath(kPictureName), QStringLiteral(":/assets/") + kPictureName}) {
        QImage img(path);
        if (!img.isNull())
            return img;
    }
    // A null image tells the caller that neither place had a readable picture; it has to be
    // checked before scaling.
    return {};
}

// Installs the layout on the widget, which then owns it. Much of this page adds children through
// parent->layout(), so a container must go through here before anything is put into it. Use it
// once per widget: Qt refuses a second layout on a widget that already has one. The zero defaults
// replace the margins and spacing the style would give.
QVBoxLayout* vbox(QWidget* w, int left = 0, int top = 0, int right = 0, int bottom = 0, int spacing = 0)
{
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(left, top, right, bottom);
    lay->setSpacing(spacing);
    return lay;
}

QWidget* plain_widget(QWidget* parent)
{
    auto* w = new QWidget(parent);
    // Lets the background of the parent show through, so these grouping widgets stay invisible
    // themselves.
    w->setAttribute(Qt::WA_TranslucentBackground);
    return w;
}

// Wrapped text at most `width` px wide, in a row of its own so that the layout asks the label
// for its height at the width it really gets (left-aligned, or centred).
QLabel* add_wrapped_label(QBoxLayout* lay, QWidget* parent, const QString& text, int points, const char* color,
                          int width, bool centred = false)
{
    QLabel* l = make_label(parent, text, points, false, color);
    l->setWordWrap(true);
    // An upper bound and not a fixed width: in a narrow column the label shrinks and wraps into
    // more lines.
    l->setMaximumWidth(width);
    if (centred)
        l->setAlignment(Qt::AlignHCenter);
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    if (centred)
        row->addStretch(1);
    // The weight of 100 against 1 gives the label nearly all of the row until it reaches its
    // maximum; what is left goes to the stretches. With width 300 in a row of 400 px, the spare
    // 100 px lie to the right, or about 50 px on each side when centred.
    row->addWidget(l, 100);
    row->addStretch(1);
    lay->addLayout(row);
    return l;
}

// An install card in a holder of its own, so that hiding the holder leaves no gap behind;
// `gap` px free below it. Card look and side margins as _section_frame gives them.
QFrame* held_card(QWidget* parent, int gap)
{
    // The gap is the holder's bottom margin, so it vanishes together with the holder. The caller
    // gets the card back, and the widget to hide is therefore the card's parentWidget(); hiding
    // just the card would leave the gap. The parent must already have a layout.
    QWidget* holder = plain_widget(parent);
    QVBoxLayout* lay = vbox(holder, 5, 0, 5, gap);
    parent->layout()->addWidget(holder);
    auto* card = new QFrame(holder);
    style_as_card(card);
    lay->addWidget(card);
    return card;
}

// A heading in a holder of its own so that its label can be reached afterwards.
QLabel* section_heading(WidgetKit& kit, QWidget* parent, const QString& text)
{
    QWidget* holder = plain_widget(parent);
    vbox(holder);
    parent->layout()->addWidget(holder);
    kit._section_label(holder, text);
    // The holder was empty before the heading was added, so the search cannot pick up a label from
    // elsewhere on the page.
    return holder->findChild<QLabel*>();
}
} // namespace

// Builds the whole page once, from the outer containers inwards. The builders append to the layout
// of the widget they are given, so the order of the calls is the order on screen, and a container
// has to exist with its layout before its builder runs. The fields set on the way are what later
// code uses to change the page.
void SetupPage::create_setup_tab()
{
    // Most of the window's start-up, timed per section (app/startup_steps.h).
    StartupSteps steps;
    steps.next("Setup page: frame");
    QWidget* content = m.create_scrollable_tab(QStringLiteral("Setup")).second;

    // Two columns of equal width whatever their contents ask for: the columns ignore their
    // size hints, so switching sections never moves the phone panel.
    auto* columns = plain_widget(content);
    auto* grid = new QGridLayout(columns);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // Equal stretch alone would still let a wide child push its column out. It gives equal halves
    // because both column widgets also have the Ignored horizontal policy: 1000 px of width become
    // 500 and 500.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    content->layout()->addWidget(columns);

    steps.next("Setup page: phone panel");
    QWidget* left = _build_phone_panel(columns);
    // Without the top alignment the shorter column would be stretched to the height of the taller
    // one. No horizontal flag is given, so the panel still fills the width of its column.
    grid->addWidget(left, 0, 0, Qt::AlignTop);

    QWidget* right = plain_widget(columns);
    right->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QVBoxLayout* right_lay = vbox(right, 10, 0, 0, 0);
    grid->addWidget(right, 0, 1, Qt::AlignTop);

    steps.next("Setup page: rack entry");
    _build_rack_entry(right);
    _build_recipe_entry(right);
    steps.next("Setup page: getting started");
    // Holds the three sections one below the other. Getting Started is left visible while the
    // installation and configure sections hide themselves at the end of their builders, so
    // changing section is a matter of showing one and hiding the others; hidden widgets take no
    // room in the layout.
    setup_swap_container = plain_widget(right);
    setup_swap_container->setObjectName(QStringLiteral("setup_swap_container"));
    vbox(setup_swap_container);
    right_lay->addWidget(setup_swap_container);
    _build_getting_started(setup_swap_container);
    steps.next("Setup page: install cards");
    _build_installation(setup_swap_container);
    steps.next("Setup page: configure and device info");
    _build_configure(setup_swap_container);
    _build_device_info(right);
    steps.next("Setup page: command grids");
    _build_commands(right);
    // Fills the lists of buttons. They are empty until then, so this stays ahead of the two
    // rebuild calls below.
    _build_grid_items();

    // There may be no session while the page is being built; the mode is then Unknown. Keeping the
    // session in a local makes the test and the read concern the same one.
    const PhoneSessions::Session phone = m.session();
    _rebuild_configure_grid(phone ? phone->device_mode.get() : DeviceMode::Unknown);
    // The advanced grid starts as Unknown even when a session exists, and its container is hidden
    // straight after, so it is not on view until other code shows it.
    _rebuild_adv_grid(DeviceMode::Unknown);
    adv_options_container->hide();
}

// Makes the canvas with two sets of texts, one for waiting and one for a connected phone.
// Everything is created here once; the kept ids let later code change or show a text without
// building it again.
QWidget* SetupPage::_build_phone_panel(QWidget* columns)
{
    QWidget* left = plain_widget(columns);
    left->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QVBoxLayout* left_lay = vbox(left, 0, 30, 10, 10);
    phone_canvas = new PhoneCanvas(QSize(kCanvasWidth, kCanvasHeight), QColor(LIGHT_GRAY), left);
    phone_canvas->setAccessibleName(QStringLiteral("Phone"));
    phone_canvas->setObjectName(QStringLiteral("phone_canvas"));
    left_lay->addWidget(phone_canvas, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The texts and the retry button are placed from this centre, (130, 260). An offset of -60
    // puts a text at y = 200.
    _screen_cx = kCanvasWidth / 2;
    _screen_cy = kCanvasHeight / 2;
    // Decoding and scaling the picture is a third of building the window: it runs on a thread of
    // its own beside the rest of the construction, and the canvas collects it when it first paints.
    register_setup_assets();
    // Scaling to device pixels keeps the picture sharp on dense screens: at a ratio of 1.5 the 260
    // x 520 canvas needs a picture of 390 x 780. The ratio goes to the canvas along with the
    // picture so that it can be drawn at its logical size.
    const qreal dpr = phone_canvas->devicePixelRatioF();
    const QSize size = QSize(kCanvasWidth, kCanvasHeight) * dpr;
    // The folder and the size are captured by value, so the thread touches neither the page nor a
    // widget. The future has to be handed on: one from std::async that is dropped waits for its
    // thread, which would bring the delay back here. For the same reason, letting go of the last
    // shared copy waits until the work is done.
    phone_canvas->set_picture(std::async(std::launch::async, [dir = m.asset_dir, size] {
                                  QImage picture = phone_picture(dir);
                                  // A picture that was not found stays null and skips the scaling,
                                  // so lanczos_resize is not asked to work on an empty image.
                                  return picture.isNull() ? QImage()
                                                          : lanczos_resize(std::move(picture), size.width(), size.height());
                              }).share(),
                              dpr);
    // A wrap of 0 goes with the fixed texts, which carry their own line breaks. The texts filled
    // in later from the phone have no known length and get kWrap.
    auto text_item = [this](int dy, const QString& text, int points, bool bold, const char* fill, int wrap,
                            bool shown) {
        return phone_canvas->create_text(QPoint(_screen_cx, _screen_cy + dy), text, ui_font(points, bold),
                                         QColor(QString::fromLatin1(fill)), wrap, shown);
    };
    // The waiting set: these three start shown and belong together.
    _phone_title_id = text_item(-60, QStringLiteral("Connect Your\nPhone"), 16, true, WHITE, 0, true);
    _phone_steps_id = text_item(
        20, QStringLiteral("1. Enable USB Debugging\n2. Connect via USB cable\n3. Accept the prompt"), 11, false,
        "#AAAAAA", 0, true);
    waiting_label_id = text_item(100, QStringLiteral("\u23F3 Waiting for device..."), 11, true, WARNING_COLOR, 0, true);
    // The connected set starts hidden. It shares the space of the waiting set, for example the
    // serial and the waiting line both sit at offset 100 (y = 360), so the two sets must not be
    // shown at the same time.
    _phone_connected_icon_id = text_item(-80, QStringLiteral("\u2713"), 36, true, SUCCESS_COLOR, 0, false);
    _phone_device_name_id = text_item(-20, QString(), 15, true, WHITE, kWrap, false);
    _phone_device_details_id = text_item(40, QString(), 11, false, "#CCCCCC", kWrap, false);
    _phone_serial_id = text_item(100, QString(), 10, false, "#999999", kWrap, false);
    _phone_app_version_id = text_item(130, QString(), 10, false, INDICATOR_CONNECTED, kWrap, false);
    _build_adb_missing(left_lay);
    return left;
}

// Shown while adb is missing after a failed download (PhoneDisplay::show_adb_state): the button
// right under the waiting text, the advice under the phone, where the command can be selected
// and copied.
void SetupPage::_build_adb_missing(QVBoxLayout* left_lay)
{
    // The handler looks at retry_adb_download when the button is clicked, so the function may be
    // set after the page is built; while it is empty a click does nothing. The button is a child
    // of the canvas outside any layout, hence the sizing and placing by hand.
    retry_adb_btn = m.kit->_action_btn(phone_canvas, QStringLiteral("Retry download"),
                                       [this] {
                                           if (retry_adb_download)
                                               retry_adb_download();
                                       });
    // Must come before the move: no layout sizes this button, and its width is needed to centre
    // it. At 120 px wide it would land at x = 130 - 60 = 70, y = 385.
    retry_adb_btn->adjustSize();
    retry_adb_btn->move(_screen_cx - retry_adb_btn->width() / 2, _screen_cy + 125);
    retry_adb_btn->hide();
    adb_advice_label = make_label(left_lay->parentWidget(), QString(), 10, false, TEXT_SECONDARY);
    adb_advice_label->setObjectName(QStringLiteral("adb_advice_label"));
    adb_advice_label->setWordWrap(true);
    adb_advice_label->setMaximumWidth(kCanvasWidth);
    adb_advice_label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Has to follow setTextInteractionFlags, which sets a focus policy of its own and would leave
    // the label reachable by click alone. With StrongFocus the Tab key reaches it too, so the
    // command can be copied without a mouse.
    adb_advice_label->setFocusPolicy(Qt::StrongFocus);
    adb_advice_label->hide();
    left_lay->addWidget(adb_advice_label, 0, Qt::AlignHCenter | Qt::AlignTop);
}

void SetupPage::_build_getting_started(QWidget* parent)
{
    no_device_section = plain_widget(parent);
    no_device_section->setObjectName(QStringLiteral("no_device_section"));
    // The layout comes first because the heading and the cards are given just the section widget
    // and need a layout there to be added to.
    vbox(no_device_section);
    parent->layout()->addWidget(no_device_section);
    m.kit->_section_label(no_device_section, QStringLiteral("Getting Started"));
    struct Guide {
        QString title;
        const char* color;
        QString body;
    };
    const Guide guides[] = {
        {QStringLiteral("\U0001F4F1  Connect Your Device"), TEXT_PRIMARY,
         QStringLiteral("Connect your Android phone via USB cable, then enable USB Debugging:\n\n"
                        "1. Go to Settings > About Phone\n"
                        "2. Tap \"Build Number\" 7 times to enable Developer Options\n"
                        "3. Go back to Settings > Developer Options\n"
                        "4. Enable \"USB Debugging\"\n"
                        "5. When prompted on the phone, tap \"Allow\" to authorize this computer")},
        {QStringLiteral("\u26A0  Super Admin Mode"), WARNING_COLOR,
         QStringLiteral("If you plan to install Super Admin mode, prepare the device first:\n\n"
                        "1. Factory reset the device\n"
                        "2. During initial setup, skip ALL account sign-in steps\n"
                        "3. Do NOT add any Google account\n\n"
                        "Super Admin uses Device Owner APIs which only work on devices with no accounts registered.")},
        {QStringLiteral("\u2139  Normal Mode"), ACCENT_COLOR,
         QStringLiteral("Normal mode works on any device, even with Google accounts signed in. No factory reset "
                        "needed. Uses accessibility service for device control.")},
    };
    // Cards appear in the order of the table. The body keeps its numbered lines through the line
    // breaks in the text and wraps further at 300 px.
    for (const Guide& g : guides) {
        QFrame* card = m.kit->_section_frame(no_device_section);
        QVBoxLayout* lay = vbox(card, 15, 12, 15, 14, 6);
        lay->addWidget(make_label(card, g.title, 11, true, g.color));
        add_wrapped_label(lay, card, g.body, 10, TEXT_SECONDARY, 300);
    }
}

void SetupPage::_build_installation(QWidget* parent)
{
    install_section = plain_widget(parent);
    install_section->setObjectName(QStringLiteral("install_section"));
    vbox(install_section);
    parent->layout()->addWidget(install_section);
    m.kit->_section_label(install_section, QStringLiteral("Installation"));
    // The text stands until the mode of a phone is known. Wrapping keeps a longer message from
    // asking for more width than the column has.
    mode_status_label = make_label(install_section, QStringLiteral("Detecting device mode..."), 10, false, TEXT_HINT);
    mode_status_label->setObjectName(QStringLiteral("mode_status_label"));
    name_value_label(mode_status_label, QStringLiteral("Device mode"));
    mode_status_label->setWordWrap(true);
    install_section->layout()->addWidget(mode_status_label);

    // One row per install mode. The first four members are addresses of page fields, so a single
    // loop builds both cards and still stores its widgets in the right fields.
    struct InstallCard {
        QFrame** card;
        QComboBox** menu;
        QLabel** loading;
        QString* selected;
        std::optional<QString> latest;
        QString button;
        std::function<void()> start;
        QString hint;
        int gap_below;
    };
    // The table is gone when this function returns, but the start handlers capture just the page
    // pointer and refer to nothing in the table.
    const InstallCard install_cards[] = {
        {&install_superadmin_card, &sa_version_menu, &sa_version_loading, &selected_sa_version,
         m.names.latest_apk_version, QStringLiteral("\u25B6  Install Brenvo Super Admin"), [this] { start_install(); },
         QStringLiteral("Device Owner mode - Full device control.\nRequires factory reset, no accounts on device."), 5},
        {&install_normal_card, &normal_version_menu, &normal_version_loading, &selected_normal_version,
         m.names.latest_normal_apk_version, QStringLiteral("\u25B6  Install Brenvo Normal"),
         [this] { start_install_normal(); },
         QStringLiteral("Standard mode - Uses accessibility service.\nWorks with accounts on device."), 10},
    };
    for (const InstallCard& c : install_cards) {
        QFrame* card = held_card(install_section, c.gap_below);
        *c.card = card;
        QVBoxLayout* lay = vbox(card, 15, 12, 15, 12, 10);

        auto* row = new QHBoxLayout();
        row->setSpacing(8);
        row->addWidget(make_label(card, QStringLiteral("Version:"), 11, false, TEXT_SECONDARY));
        // The menu gets the address of the page's own selection string and not a copy, so the two
        // modes keep separate choices. That string has to stay in place as long as the menu uses
        // it.
        QComboBox* menu = make_version_menu(card, initial_version_entry(c.latest), c.selected);
        *c.menu = menu;
        row->addWidget(menu);
        *c.loading = make_label(card, QStringLiteral("Loading versions..."), 10, false, TEXT_HINT);
        // Sits right beside the menu and is reachable through its field, so it can be hidden
        // without disturbing the menu; the stretch after it keeps the row to the left.
        row->addWidget(*c.loading);
        row->addStretch(1);
        lay->addLayout(row);

        lay->addWidget(m.kit->_big_btn(card, c.button, c.start));
        add_wrapped_label(lay, card, c.hint, 10, TEXT_HINT, 300, true);
    }
    install_section->hide();
}

void SetupPage::_build_configure(QWidget* parent)
{
    configure_section = plain_widget(parent);
    configure_section->setObjectName(QStringLiteral("configure_section"));
    vbox(configure_section);
    parent->layout()->addWidget(configure_section);
    m.kit->_section_label(configure_section, QStringLiteral("Configure Installation"));
    QFrame* configure_card = m.kit->_section_frame(configure_section);
    vbox(configure_card, 5, 5, 5, 5);
    // The grid is a widget of its own inside the card, so its contents can be replaced while the
    // card and its margins stay.
    configure_grid = plain_widget(configure_card);
    configure_grid->setObjectName(QStringLiteral("configure_grid"));
    auto* configure_lay = new QGridLayout(configure_grid);
    configure_lay->setContentsMargins(0, 0, 0, 0);
    // A column with a stretch keeps its third of the width even when it is empty, so a mode with
    // fewer buttons does not get wider ones.
    for (int c = 0; c < 3; ++c)
        configure_lay->setColumnStretch(c, 1);
    configure_card->layout()->addWidget(configure_grid);
    configure_section->hide();
}

namespace {
// One statistics block: title, bar and its labels with their initial texts.
QWidget* stat_block(QWidget* parent, const QString& title, const char* color, QProgressBar** bar,
                    QList<std::pair<QLabel**, QString>> labels)
{
    QWidget* block = plain_widget(parent);
    QVBoxLayout* lay = vbox(block, 0, 0, 0, 0, 4);
    lay->addWidget(make_label(block, title, 11, true, ACCENT_COLOR));
    *bar = make_card_bar(block, color);
    lay->addSpacing(2);
    lay->addWidget(*bar);
    lay->addSpacing(2);
    // The first half of a pair is the address of a page field, so the assignment below stores the
    // new label in the page, where later readings can be written to it. Labels appear in list
    // order under the bar.
    for (auto& [field, text] : labels) {
        *field = make_label(block, text, 10, false, TEXT_SECONDARY);
        lay->addWidget(*field);
    }
    return block;
}
} // namespace

void SetupPage::_build_device_info(QWidget* right)
{
    m.kit->_section_label(right, QStringLiteral("Device Info"));
    QWidget* stats_row = plain_widget(right);
    auto* stats_lay = new QHBoxLayout(stats_row);
    stats_lay->setContentsMargins(15, 0, 15, 0);
    stats_lay->setSpacing(20);
    // Both blocks get a stretch of 1, so storage and RAM share the row equally however long their
    // texts grow.
    stats_lay->addWidget(stat_block(stats_row, QStringLiteral("Internal storage"), ACCENT_COLOR, &storage_int_bar,
                                    {{&storage_int_avail, QStringLiteral("Available:  --")},
                                     {&storage_int_total, QStringLiteral("Total space:  --")}}),
                         1);
    stats_lay->addWidget(stat_block(stats_row, QStringLiteral("RAM"), "#FF9800", &storage_ram_bar,
                                    {{&storage_ram_avail, QStringLiteral("Available:  --")},
                                     {&storage_ram_total, QStringLiteral("Total:  --")}}),
                         1);
    right->layout()->addWidget(stats_row);
    QWidget* battery_row = plain_widget(right);
    QVBoxLayout* battery_lay = vbox(battery_row, 15, 14, 15, 0);
    battery_lay->addWidget(stat_block(battery_row, QStringLiteral("Battery"), SUCCESS_COLOR, &battery_bar,
                                      {{&battery_label, QStringLiteral("Level:  --")}}));
    right->layout()->addWidget(battery_row);
    // The names can be set only now: stat_block fills in the three bar pointers.
    storage_int_bar->setObjectName(QStringLiteral("storage_int_bar"));
    storage_ram_bar->setObjectName(QStringLiteral("storage_ram_bar"));
    battery_bar->setObjectName(QStringLiteral("battery_bar"));
}

void SetupPage::_build_commands(QWidget* right)
{
    // Heading and grid share this container, so hiding it removes both at once, which is how the
    // page starts.
    adv_options_container = plain_widget(right);
    adv_options_container->setObjectName(QStringLiteral("adv_options_container"));
    vbox(adv_options_container, 0, 6, 0, 0);
    right->layout()->addWidget(adv_options_container);
    adv_options_label = section_heading(*m.kit, adv_options_container, QStringLiteral("Device Commands"));
    adv_options_label->setObjectName(QStringLiteral("adv_options_label"));
    adv_grid = plain_widget(adv_options_container);
    adv_grid->setObjectName(QStringLiteral("adv_grid"));
    auto* adv_lay = new QGridLayout(adv_grid);
    adv_lay->setContentsMargins(0, 0, 0, 0);
    adv_options_container->layout()->addWidget(adv_grid);
}

// Describes the buttons once and sorts them into lists by mode. Handlers capture the page and run
// on a click, so nothing here touches a phone.
void SetupPage::_build_grid_items()
{
    const GridItem close{QStringLiteral("close"), QStringLiteral("Close\nApp"), ACCENT_COLOR, QStringLiteral("#1A5276"),
                         [this] { close_brenvo_app(); }};
    const GridItem uninstall{QStringLiteral("uninstall"), QStringLiteral("Uninstall\nBrenvo"), ERROR_COLOR,
                             QStringLiteral("#D32F2F"), [this] { uninstall_brenvo(); }};
    const GridItem restore{QStringLiteral("restore"), QStringLiteral("Restore\nLauncher"), SUCCESS_COLOR,
                           QStringLiteral("#1B8C3E"), [this] { restore_default_launcher(); }};
    const GridItem home{QStringLiteral("home"), QStringLiteral("Set Default\nLauncher"), ACCENT_COLOR,
                        QStringLiteral("#1A5276"), [this] { set_as_home_launcher(); }};
    // The same method is called with false for disabling; the argument is the wanted state.
    const GridItem disable{QStringLiteral("disable"), QStringLiteral("Disable\nLauncher"), WARNING_COLOR,
                           QStringLiteral("#E68900"), [this] { toggle_default_launcher(false); }};
    const GridItem shield{QStringLiteral("shield"), QStringLiteral("Enable\nSuperadmin"), SUCCESS_COLOR,
                          QStringLiteral("#1B8C3E"), [this] { set_device_owner(); }};
    const GridItem reboot{QStringLiteral("reboot"), QStringLiteral("Reboot\nDevice"), WARNING_COLOR,
                          QStringLiteral("#E68900"), [this] { reboot_device(); }};
    const GridItem reset{QStringLiteral("warning"), QStringLiteral("Factory\nReset"), ERROR_COLOR,
                         QStringLiteral("#D32F2F"), [this] { factory_reset_device(); }};
    // The lists hold copies, so close and uninstall can stand in both modes' lists, while restore
    // is for normal mode alone. Assigning replaces the old contents, so a second call would not
    // double the buttons. List order is kept from here.
    _configure_normal_items = {close, uninstall, restore};
    _configure_superadmin_items = {close, uninstall};
    _adv_normal_items = {home, disable};
    _adv_superadmin_items = {shield};
    // Reboot and factory reset do not depend on the mode, so they have a list of their own and are
    // not repeated in the two lists above.
    _adv_common_items = {reboot, reset};
}
