// The Apps page.
#include "app/brenvo_manager.h"
#include "apps/apps_page.h"

void AppsPage::create_apps_tab()
{
    m.create_scrollable_tab(QStringLiteral("Apps"));
}
