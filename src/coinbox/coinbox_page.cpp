// The Coinbox page.
#include "app/brenvo_manager.h"

void BrenvoManager::create_coinbox_tab()
{
    create_scrollable_tab(QStringLiteral("Coinbox"));
}
