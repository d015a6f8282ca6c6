// Placeholders for the launcher app actions and the stock-launcher switch started from the Setup
// page's grids. They do nothing yet; this file goes away when the actions are written.
#include "app/brenvo_manager.h"

void BrenvoManager::close_brenvo_app() {}
void BrenvoManager::uninstall_brenvo() {}
void BrenvoManager::restore_default_launcher() {}
void BrenvoManager::set_device_owner() {}
void BrenvoManager::set_as_home_launcher() {}
void BrenvoManager::reboot_device() {}
void BrenvoManager::factory_reset_device() {}
void BrenvoManager::toggle_default_launcher(bool) {}
