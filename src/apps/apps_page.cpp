// The Apps page.
#include "app/brenvo_manager.h"

void BrenvoManager::create_apps_tab()
{
    create_scrollable_tab(QStringLiteral("Apps"));
}
