/*
 * Turns a phone's state (connected, installed, mode, device owner) into plain values naming the
 * section, install cards, status line and grid lists to show. Nothing here touches a widget or
 * keeps state, so the functions can be called in any order. The section and both grids rely on the
 * same super_admin_layout test, which keeps them in agreement.
 */
#include "setup/setup_view.h"
#include "ui/palette.h"

bool super_admin_layout(DeviceMode device_mode, bool is_device_owner)
{
    return device_mode == DeviceMode::SuperAdmin || is_device_owner;
}

RightColumn right_column_for(bool connected, bool installed, DeviceMode device_mode, bool is_device_owner)
{
    if (!connected)
        return {SwapSection::GettingStarted, false};
    if (!installed)
        return {SwapSection::Installation, true};
    // The swap area stays empty here because adv_grid_for puts the ConfigureSuperAdmin list at the
    // head of the commands grid; a Configure section would show the same items twice.
    if (super_admin_layout(device_mode, is_device_owner))
        return {SwapSection::Empty, true};
    return {SwapSection::Configure, true};
}

InstallCards install_cards_for(DeviceMode device_mode)
{
    if (device_mode == DeviceMode::SuperAdmin)
        return {true, false};
    if (device_mode == DeviceMode::Normal)
        return {false, true};
    return {true, true};
}

ModeStatus mode_status_for(DeviceMode device_mode, bool is_device_owner, const QString& other_owner)
{
    // Must come before the plain Normal case below, which would otherwise blame accounts and hide
    // the other owner's name.
    if (device_mode == DeviceMode::Normal && !other_owner.isEmpty())
        return {QStringLiteral("Another app is device owner: %1").arg(other_owner), WARNING_COLOR};
    if (device_mode == DeviceMode::SuperAdmin) {
        if (is_device_owner)
            return {QStringLiteral("\u2713 Super Admin mode active"), SUCCESS_COLOR};
        return {QStringLiteral("\u2713 Device eligible for Super Admin mode (no accounts detected)"), SUCCESS_COLOR};
    }
    if (device_mode == DeviceMode::Normal)
        return {QStringLiteral("\u26A0 Accounts detected on device - Super Admin not available"), WARNING_COLOR};
    return {QStringLiteral("\u2139 Could not detect device mode - both options available"), TEXT_HINT};
}

ModeStatus reading_mode_status()
{
    return {QStringLiteral("\u2139 Reading the phone\u2026"), TEXT_HINT};
}

AdvGrid adv_grid_for(DeviceMode device_mode, bool is_device_owner)
{
    // The owner flag outweighs the mode: Normal with is_device_owner true still gets these three
    // lists, not the Normal pair.
    if (super_admin_layout(device_mode, is_device_owner))
        return {QStringLiteral("Device Commands"),
                {GridList::ConfigureSuperAdmin, GridList::AdvSuperAdmin, GridList::AdvCommon}};
    if (device_mode == DeviceMode::Normal)
        return {QStringLiteral("Advanced Options"), {GridList::AdvNormal, GridList::AdvCommon}};
    // With the mode unknown, the lists of both modes are offered.
    return {QStringLiteral("Device Commands"), {GridList::AdvSuperAdmin, GridList::AdvNormal, GridList::AdvCommon}};
}

GridList configure_grid_for(DeviceMode device_mode, bool is_device_owner)
{
    return super_admin_layout(device_mode, is_device_owner) ? GridList::ConfigureSuperAdmin
                                                            : GridList::ConfigureNormal;
}
