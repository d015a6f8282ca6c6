// The About page.
#include "app/brenvo_manager.h"

void BrenvoManager::create_about_tab()
{
    create_scrollable_tab(QStringLiteral("About"));
}
