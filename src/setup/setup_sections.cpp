// Switching the Setup page's sections and rebuilding its grids for the phone's state.
#include "ui/page_context.h"
#include "device/device_tracker.h"
#include "setup/setup_page.h"
#include "ui/widget_kit.h"
#include "setup/setup_view.h"

#include <QGridLayout>
#include <algorithm>
#include <QLabel>
#include <QLayout>

namespace {
const QList<GridItem>& items_of(const SetupPage& m, GridList list)
{
    switch (list) {
    case GridList::ConfigureNormal:
        return m._configure_normal_items;
    case GridList::ConfigureSuperAdmin:
        return m._configure_superadmin_items;
    case GridList::AdvNormal:
        return m._adv_normal_items;
    case GridList::AdvSuperAdmin:
        return m._adv_superadmin_items;
    case GridList::AdvCommon:
        break;
    }
    return m._adv_common_items;
}

// Empties a grid before it is built again: its cells go and the weights of columns 0 to 9
// return to 0.
void clear_grid(WidgetKit& kit, QWidget* grid_frame)
{
    kit._clear_icon_grid(grid_frame);
    if (auto* lay = qobject_cast<QGridLayout*>(grid_frame->layout())) {
        for (int c = 0; c < 10; ++c)
            lay->setColumnStretch(c, 0);
    }
}

// Install cards sit in holders of their own; the holder takes the card's room with it.
void show_card(QWidget* card, bool shown)
{
    card->setVisible(shown);
    if (QWidget* holder = card->parentWidget())
        holder->setVisible(shown);
}
} // namespace

void SetupPage::_apply_setup_install_state()
{
    const PhoneSessions::Session phone = m.session();
    const RightColumn view = phone ? right_column_for(true, phone->brenvo_installed, phone->device_mode.get(), phone->is_device_owner)
                                   : right_column_for(false, false, DeviceMode::Unknown, false);
    if (view.swap == SwapSection::GettingStarted) {
        install_section->hide();
        configure_section->hide();
        adv_options_container->setVisible(view.commands_shown);
        no_device_section->show();
        return;
    }
    no_device_section->hide();
    // Only felt while no section is shown: the container then takes no room.
    setup_swap_container->setMinimumHeight(1);
    adv_options_container->setVisible(view.commands_shown);
    install_section->setVisible(view.swap == SwapSection::Installation);
    configure_section->setVisible(view.swap == SwapSection::Configure);
    _apply_device_mode_ui();
    setup_swap_container->layout()->activate();
    if (QWidget* page = setup_swap_container->parentWidget(); page && page->layout())
        page->layout()->activate();
}

bool SetupPage::phone_is_device_owner() const
{
    const PhoneSessions::Session phone = m.session();
    return phone && phone->is_device_owner;
}

void SetupPage::_apply_device_mode_ui()
{
    // No phone reads as a phone of unknown mode, not being read.
    const PhoneSessions::Session phone = m.session();
    const DeviceMode mode = phone ? phone->device_mode.get() : DeviceMode::Unknown;
    const bool owner = phone && phone->is_device_owner;
    const bool pending = phone && phone->install_state_pending;
    const ModeStatus status = pending ? reading_mode_status()
                                      : mode_status_for(mode, owner, phone ? phone->other_device_owner.get() : QString());
    set_value_text(mode_status_label, status.text);
    mode_status_label->setStyleSheet(label_style(status.color));
    if (!(phone && phone->brenvo_installed)) {
        const InstallCards cards = pending ? InstallCards{false, false} : install_cards_for(mode);
        show_card(install_superadmin_card, cards.super_admin);
        show_card(install_normal_card, cards.normal);
    }
    _rebuild_adv_grid(mode);
    _rebuild_configure_grid(mode);
}

void SetupPage::_rebuild_configure_grid(DeviceMode mode)
{
    clear_grid(*m.kit, configure_grid);
    auto* lay = qobject_cast<QGridLayout*>(configure_grid->layout());
    for (int c = 0; c < 3; ++c)
        lay->setColumnStretch(c, 1);
    m.kit->_build_icon_grid(configure_grid, items_of(*this, configure_grid_for(mode, phone_is_device_owner())), 3);
}

void SetupPage::_rebuild_adv_grid(DeviceMode mode)
{
    clear_grid(*m.kit, adv_grid);
    const AdvGrid choice = adv_grid_for(mode, phone_is_device_owner());
    adv_options_label->setText(choice.heading);
    // A heading is read by its name, which would otherwise keep the first heading's words.
    adv_options_label->setAccessibleName(choice.heading);
    QList<GridItem> items;
    for (GridList list : choice.lists)
        items += items_of(*this, list);
    // Five cells in one row do not fit the right column at its 950-pixel window: "Superadmin"
    // was cut to 63 of its 91 pixels. Three a row keeps every caption whole.
    constexpr int kMostColumns = 3;
    const int cols = std::min(static_cast<int>(items.size()), kMostColumns);
    auto* lay = qobject_cast<QGridLayout*>(adv_grid->layout());
    for (int c = 0; c < std::max(cols, lay->columnCount()); ++c)
        lay->setColumnStretch(c, c < cols ? 1 : 0);
    m.kit->_build_icon_grid(adv_grid, items, cols);
}
