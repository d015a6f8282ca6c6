#pragma once
#include "device/device_mode.h"

#include <QList>
#include <QString>

// What the Setup page's right column shows for a given phone state. Plain decisions; the page
// only carries them out.

// The five fixed lists of grid items.
enum class GridList { ConfigureNormal, ConfigureSuperAdmin, AdvNormal, AdvSuperAdmin, AdvCommon };

// Sections and grids count the phone as Super Admin when the mode says so or it is device owner.
bool super_admin_layout(DeviceMode device_mode, bool is_device_owner);

enum class SwapSection { GettingStarted, Installation, Configure, Empty };

struct RightColumn {
    SwapSection swap = SwapSection::GettingStarted;
    bool commands_shown = false;
};
RightColumn right_column_for(bool connected, bool installed, DeviceMode device_mode, bool is_device_owner);

// Which install cards stand in the Installation section (the mode alone decides).
struct InstallCards {
    bool super_admin = true;
    bool normal = true;
};
InstallCards install_cards_for(DeviceMode device_mode);

// The mode status line of the Installation section.
struct ModeStatus {
    QString text;
    const char* color = nullptr;
};
// `other_owner` names another app that is the phone's device owner (empty: none).
ModeStatus mode_status_for(DeviceMode device_mode, bool is_device_owner, const QString& other_owner = QString());

// The mode status line while a phone just taken up is still being read.
ModeStatus reading_mode_status();

// The commands grid's heading and its item lists, in order.
struct AdvGrid {
    QString heading;
    QList<GridList> lists;
};
AdvGrid adv_grid_for(DeviceMode device_mode, bool is_device_owner);
GridList configure_grid_for(DeviceMode device_mode, bool is_device_owner);
