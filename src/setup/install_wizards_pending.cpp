// Placeholders for the two install wizards opened by the Setup page's big buttons. They do
// nothing yet; this file goes away when the wizards are written.
#include "app/brenvo_manager.h"

void BrenvoManager::start_install() {}
void BrenvoManager::start_install_normal() {}
