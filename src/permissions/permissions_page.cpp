// The Permissions page.
#include "app/brenvo_manager.h"

void BrenvoManager::create_permissions_tab()
{
    create_scrollable_tab(QStringLiteral("Permissions"));
}
