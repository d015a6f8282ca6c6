// The Permissions page.
#include "app/brenvo_manager.h"
#include "permissions/permissions_page.h"

void PermissionsPage::create_permissions_tab()
{
    m.create_scrollable_tab(QStringLiteral("Permissions"));
}
