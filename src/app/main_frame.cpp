// The frame around the pages: navigation bar, content area, progress row and status bar.
#include "app/brenvo_manager.h"
#include "app/about_page.h"
#include "device/device_tracker.h"
#include "apps/apps_page.h"
#include "coinbox/coinbox_page.h"
#include "permissions/permissions_page.h"
#include "security/security_page.h"
#include "app/phone_display.h"
#include "setup/phone_canvas.h"
#include "setup/setup_page.h"
#include "ui/event_hook.h"
#include "app/nav_button.h"
#include "app/page_scroll_area.h"
#include "ui/blink.h"
#include "app/phone_picker.h"
#include "app/scroll_area_accessible.h"
#include "ui/palette.h"
#include "app/startup_steps.h"
#include "ui/widget_kit.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyleFactory>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const std::pair<const char*, const char*> kPages[] = {
    {"Setup", "\u2699"}, {"Apps", "\u25A6"},   {"Permissions", "\u26BF"},
    {"Security", "\u26E8"}, {"Coinbox", "\u2B22"}, {"About", "\u2139"},
};
// The height a resizable scroll area gives `content` at `width`: the content shrinks to the
// visible height when it can, so what counts is its least height (or the height its wrapped
// text needs at that width), not the height it would prefer.
int needed_height(const QWidget* content, int width)
{
    const QLayout* lay = content->layout();
    int h = lay ? lay->totalMinimumSize().height() : content->minimumSizeHint().height();
    if (lay && lay->hasHeightForWidth())
        h = qMax(h, lay->totalHeightForWidth(width));
    else if (!lay && content->hasHeightForWidth())
        h = qMax(h, content->heightForWidth(width));
    return qMax(h, content->minimumHeight());
}
} // namespace

void BrenvoManager::setup_styles()
{
    // The app table's look: flat rows 30 px high, light headings, a pale-blue selection.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const QString extra = QStringLiteral(
            "QTreeView#app_tree { background: %1; color: %2; border: none; }"
            "QTreeView#app_tree::item { height: 30px; border: none; }"
            "QTreeView#app_tree::item:selected { background: #DCEAF7; color: %3; }"
            "QTreeView#app_tree QHeaderView::section { background: %4; color: %2; font-size: 10pt;"
            " font-weight: bold; border: 1px solid %5; padding: 4px; }")
                                  .arg(WHITE, TEXT_PRIMARY, ACCENT_COLOR, LIGHT_GRAY, BORDER_COLOR);
        app->setStyleSheet(app->styleSheet() + extra);
    }
}

void BrenvoManager::create_ui()
{
    StartupSteps steps;
    steps.next("frame");
    auto* central = new QWidget(root);
    central->setObjectName(QStringLiteral("central"));
    central->setStyleSheet(QStringLiteral("QWidget#central { background: %1; }").arg(WHITE));
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Navigation bar.
    auto* nav = new QFrame(central);
    nav->setObjectName(QStringLiteral("navBar"));
    nav->setFixedHeight(64);
    nav->setStyleSheet(QStringLiteral("QFrame#navBar { background: %1; }").arg(NAV_BG));
    auto* nav_lay = new QHBoxLayout(nav);
    nav_lay->setContentsMargins(0, 0, 12, 0);
    nav_lay->setSpacing(0);
    for (const auto& [page, glyph] : kPages) {
        auto* b = new NavButton(QString::fromUtf8(page), QString::fromUtf8(glyph), nav);
        b->on_pressed = [this](const QString& name) { switch_tab(name); };
        nav_lay->addWidget(b);
        tab_buttons << b;
    }
    nav_lay->addStretch(1);
    device_name_label = new QLabel(QString(), nav);
    device_name_label->setObjectName(QStringLiteral("device_name_label"));
    device_name_label->setFont(ui_font(11));
    device_name_label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(NAV_TEXT));
    nav_lay->addWidget(device_name_label);
    device_picker = new PhonePicker(nav);
    device_picker->setObjectName(QStringLiteral("device_picker"));
    device_picker->setAccessibleName(QStringLiteral("Phone"));
    device_picker->setFont(ui_font(10));
    device_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    device_picker->setFocusPolicy(Qt::StrongFocus);
    device_picker->setStyleSheet(QStringLiteral("QComboBox#device_picker { color: %1; background: transparent; border: 1px solid %1;"
                                                " border-radius: 4px; padding: 2px 4px; }"
                                                "QComboBox#device_picker:focus { border: 2px solid %2; }"
                                                "QComboBox#device_picker QAbstractItemView { color: %3; background: %4; outline: none; }"
                                                "QComboBox#device_picker QAbstractItemView::item { padding: 4px 6px; }"
                                                "QComboBox#device_picker QAbstractItemView::item:selected,"
                                                " QComboBox#device_picker QAbstractItemView::item:hover { background: %5; color: %6; }"
                                                "QComboBox#device_picker QAbstractItemView::item:disabled { background: %4; color: %7; }")
                                     .arg(NAV_TEXT, WHITE, TEXT_PRIMARY, WHITE, ACCENT_COLOR, CARD_BG, TEXT_HINT));
    device_picker->hide();
    // Enter or a click in the open list chooses (activated); the closed picker only opens it.
    QObject::connect(device_picker, &QComboBox::activated, this,
                     [this](int index) { device->choose_phone(device_picker->itemData(index).toString()); });
    nav_lay->addWidget(device_picker);
    // Beside the picker: which phone on the bench is the one chosen.
    identify_button = new QPushButton(QStringLiteral("Identify"), nav);
    identify_button->setObjectName(QStringLiteral("identify_button"));
    identify_button->setAccessibleName(QStringLiteral("Identify"));
    identify_button->setAccessibleDescription(QStringLiteral("Wakes the chosen phone's screen and vibrates it for a second"));
    identify_button->setToolTip(identify_button->accessibleDescription());
    identify_button->setFont(ui_font(10));
    identify_button->setCursor(Qt::PointingHandCursor);
    identify_button->setStyleSheet(QStringLiteral("QPushButton#identify_button { color: %1; background: transparent; border: 1px solid %1;"
                                                  " border-radius: 4px; padding: 2px 8px; }"
                                                  "QPushButton#identify_button:focus { border: 2px solid %2; }")
                                       .arg(NAV_TEXT, WHITE));
    identify_button->hide();
    QObject::connect(identify_button, &QPushButton::clicked, this, [this] {
        device->identify_phone(take_phone());
        blink(device_picker);
    });
    nav_lay->addSpacing(6);
    nav_lay->addWidget(identify_button);
    nav_lay->addSpacing(8);
    device_indicator = new QLabel(QStringLiteral("\u25CF No Device"), nav);
    device_indicator->setObjectName(QStringLiteral("device_indicator"));
    device_indicator->setFont(ui_font(11, true));
    device_indicator->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(INDICATOR_NO_DEVICE));
    nav_lay->addWidget(device_indicator);
    outer->addWidget(nav);

    // Content area.
    content_area = new QStackedWidget(central);
    content_area->setObjectName(QStringLiteral("content_area"));
    content_area->setStyleSheet(QStringLiteral("QStackedWidget#content_area { background: %1; }").arg(WHITE));
    outer->addWidget(content_area, 1);

    // Bottom strip: divider, progress row, status bar.
    auto* divider = new QFrame(central);
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(BORDER_COLOR));
    outer->addWidget(divider);

    progress_frame = new QFrame(central);
    progress_frame->setObjectName(QStringLiteral("progress_frame"));
    auto* prog_lay = new QHBoxLayout(progress_frame);
    prog_lay->setContentsMargins(16, 3, 16, 3);
    prog_lay->setSpacing(8);
    progress_bar = new QProgressBar(progress_frame);
    progress_bar->setRange(0, 1000);
    progress_bar->setValue(0);
    progress_bar->setTextVisible(false);
    progress_bar->setFixedHeight(10);
    progress_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 5px; }"
                                               "QProgressBar::chunk { background: %2; border-radius: 5px; }")
                                    .arg(LIGHT_GRAY, ACCENT_COLOR));
    prog_lay->addWidget(progress_bar, 1);
    progress_percent = new QLabel(QStringLiteral("0%"), progress_frame);
    progress_percent->setFixedWidth(40);
    progress_percent->setFont(ui_font(10));
    progress_percent->setStyleSheet(QStringLiteral("color: %1;").arg(TEXT_SECONDARY));
    prog_lay->addWidget(progress_percent);
    progress_frame->hide();
    outer->addWidget(progress_frame);

    auto* status = new QFrame(central);
    auto* status_lay = new QHBoxLayout(status);
    status_lay->setContentsMargins(16, 6, 16, 6);
    status_label = new QLabel(QStringLiteral("Starting..."), status);
    status_label->setObjectName(QStringLiteral("status_label"));
    status_label->setFont(ui_font(10));
    status_label->setStyleSheet(QStringLiteral("color: %1;").arg(TEXT_SECONDARY));
    name_value_label(status_label, QStringLiteral("Status"));
    status_lay->addWidget(status_label, 1);
    view_log_button = new QPushButton(QStringLiteral("View Log"), status);
    view_log_button->setObjectName(QStringLiteral("view_log_button"));
    view_log_button->setFixedSize(80, 28);
    view_log_button->setFont(ui_font(10));
    view_log_button->setCursor(Qt::PointingHandCursor);
    view_log_button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:focus { border: 1px solid %4; }")
            .arg(LIGHT_GRAY, TEXT_PRIMARY, BORDER_COLOR, ACCENT_COLOR));
    QObject::connect(view_log_button, &QPushButton::clicked, this, [this] { show_log_window(); });
    status_lay->addWidget(view_log_button);
    outer->addWidget(status);

    root->setCentralWidget(central);

    // Only the page shown first is built before the first frame. Building all six, with their
    // first polish, was two thirds of the start-up on an X display (the start-up benchmark's
    // steps: Setup page 130-170 ms, the other five 80-110 ms, their polish most of the 70-110 ms
    // of "first events"), while the others are not seen until a page button is pressed.
    steps.end(); // the Setup page times its own sections
    setup->create_setup_tab();
    display->waiting_text = setup->phone_canvas->text(setup->waiting_label_id);
    steps.next("first page");
    switch_tab(QStringLiteral("Setup"));
    steps.end();
    _build_pages_after_first_frame();
}

void BrenvoManager::ensure_page(const QString& tab_name)
{
    if (tab_name == QLatin1String("Apps"))
        apps.ensure_built();
    else if (tab_name == QLatin1String("Permissions"))
        permissions.ensure_built();
    else if (tab_name == QLatin1String("Security"))
        security.ensure_built();
    else if (tab_name == QLatin1String("Coinbox"))
        coinbox.ensure_built();
    else if (tab_name == QLatin1String("About"))
        about.ensure_built();
}

QWidget* BrenvoManager::page_frame(const QString& tab_name)
{
    ensure_page(tab_name);
    return tab_frames.value(tab_name);
}

void BrenvoManager::_build_pages_after_first_frame()
{
    // The window's own paint event opens the paint pass of its first frame; posted from there,
    // the building starts once that frame is out. One page per turn of the event loop keeps the
    // window answering input in between (a page takes 2-35 ms).
    on_event(root, QEvent::Paint, [this] {
        if (later_pages_started_)
            return;
        later_pages_started_ = true;
        QTimer::singleShot(0, this, [this] { _build_next_page(); });
    });
}

void BrenvoManager::_build_next_page()
{
    for (const auto& entry : kPages) {
        const QString name = QString::fromUtf8(entry.first);
        if (tab_frames.contains(name))
            continue;
        QElapsedTimer clock;
        clock.start();
        ensure_page(name);
        // Not a start-up step (the window is up): logged apart so the start-up figures stay whole.
        qCDebug(lc_startup, "after the first frame: %s page %.2f ms", entry.first, clock.nsecsElapsed() / 1e6);
        if (!tab_frames.contains(name))
            continue; // built already without a frame of its own: nothing to wait for
        QTimer::singleShot(0, this, [this] { _build_next_page(); });
        return;
    }
}

void BrenvoManager::switch_tab(const QString& tab_name)
{
    // A page button pressed before its page was built in the background builds it now.
    ensure_page(tab_name);
    for (NavButton* b : std::as_const(tab_buttons))
        b->set_active(b->page() == tab_name);
    if (QWidget* frame = tab_frames.value(tab_name))
        content_area->setCurrentWidget(frame);
    current_tab = tab_name;
    if (QScrollArea* area = _scrollable_tabs.value(tab_name)) {
        QPointer<QScrollArea> guard(area);
        QTimer::singleShot(100, this, [this, guard] {
            if (guard)
                _check_scrollbar(guard);
        });
    }
}

std::pair<QWidget*, QWidget*> BrenvoManager::create_scrollable_tab(const QString& tab_name)
{
    auto* page = new QWidget(content_area);
    page->setObjectName(QStringLiteral("page_%1").arg(tab_name));
    page->setStyleSheet(QStringLiteral("QWidget#page_%1 { background: %2; }").arg(tab_name, WHITE));
    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    content_area->addWidget(page);
    tab_frames.insert(tab_name, page);

    // Before the area's first accessibility update, which makes the interface the cache keeps.
    install_scroll_area_accessible();
    auto* area = new PageScrollArea(page);
    area->setObjectName(QStringLiteral("scroll_%1").arg(tab_name));
    // A focus stop of its own (the arrows scroll the page): named, or a screen reader reads nothing.
    area->setAccessibleName(QStringLiteral("%1 page").arg(tab_name));
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet(QStringLiteral("QScrollArea { background: %1; border: none; }"
                                       "QScrollBar:vertical { background: %1; width: 12px; }"
                                       "QScrollBar::handle:vertical { background: %2; border-radius: 4px; min-height: 30px; }"
                                       "QScrollBar::handle:vertical:hover { background: %3; }"
                                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }")
                            .arg(WHITE, BORDER_COLOR, TEXT_HINT));
    area->show_vertical_bar(false);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("content_%1").arg(tab_name));
    content->setStyleSheet(QStringLiteral("QWidget#content_%1 { background: %2; }").arg(tab_name, WHITE));
    auto* content_lay = new QVBoxLayout(content);
    content_lay->setContentsMargins(20, 10, 20, 10);
    content_lay->setSpacing(0);
    content_lay->setAlignment(Qt::AlignTop);
    area->setWidget(content);
    lay->addWidget(area);

    // Hidden during the page's first half second, whatever the first layouts say.
    QPointer<QScrollArea> guard(area);
    for (int ms : {1, 10, 50, 100, 200, 300, 500}) {
        QTimer::singleShot(ms, this, [guard] {
            if (guard)
                show_vertical_bar(guard, false);
        });
    }
    _setup_scrollbar_autohide(area);
    _scrollable_tabs.insert(tab_name, area);
    return {page, content};
}

void BrenvoManager::_check_scrollbar(QScrollArea* scrollable_frame)
{
    if (!scrollable_frame || !scrollable_frame->widget())
        return;
    // Switching the bar moves the viewport, which resizes the content and calls back in here;
    // the outer check decides, so a bar that flips back and forth cannot recurse without end.
    static const char* const kChecking = "scroll_check_running";
    if (scrollable_frame->property(kChecking).toBool())
        return;
    scrollable_frame->setProperty(kChecking, true);
    QWidget* content = scrollable_frame->widget();
    if (content->layout())
        content->layout()->activate();
    // A page keeps the bar's place free while the bar hides, so the width the content is judged
    // at is the same with and without the bar, and showing the bar cannot take it away again.
    const QWidget* viewport = scrollable_frame->viewport();
    show_vertical_bar(scrollable_frame, needed_height(content, viewport->width()) > viewport->height());
    scrollable_frame->setProperty(kChecking, false);
}

void BrenvoManager::_setup_scrollbar_autohide(QScrollArea* scrollable_frame)
{
    QPointer<QScrollArea> guard(scrollable_frame);
    auto check = [this, guard] {
        if (guard)
            _check_scrollbar(guard);
    };
    on_event(scrollable_frame->viewport(), QEvent::Resize, check);
    on_event(scrollable_frame->widget(), QEvent::LayoutRequest, [this, check] { QTimer::singleShot(50, this, check); });
    on_event(scrollable_frame->widget(), QEvent::Resize, [this, check] { QTimer::singleShot(50, this, check); });
    QTimer::singleShot(500, this, check);
}
