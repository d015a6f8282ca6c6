// The Setup page.
#include "app/brenvo_manager.h"

void BrenvoManager::create_setup_tab()
{
    create_scrollable_tab(QStringLiteral("Setup"));
}

void BrenvoManager::_apply_setup_install_state()
{
}
