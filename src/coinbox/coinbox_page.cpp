// The Coinbox page.
#include "app/brenvo_manager.h"
#include "coinbox/coinbox_page.h"

void CoinboxPage::create_coinbox_tab()
{
    m.create_scrollable_tab(QStringLiteral("Coinbox"));
}
