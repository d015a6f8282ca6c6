// The Security page.
#include "app/brenvo_manager.h"
#include "security/security_page.h"

void SecurityPage::create_security_tab()
{
    m.create_scrollable_tab(QStringLiteral("Security"));
}
