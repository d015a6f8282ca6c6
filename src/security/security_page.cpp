// The Security page.
#include "app/brenvo_manager.h"

void BrenvoManager::create_security_tab()
{
    create_scrollable_tab(QStringLiteral("Security"));
}
