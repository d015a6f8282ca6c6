// Filling the Setup page's version menus once the full version lists have arrived.
#include "ui/page_context.h"
#include "setup/setup_page.h"

#include <QComboBox>
#include <QLabel>

namespace {
// Shows `versions` (newest first) as "v{version}" entries and selects the newest. An empty
// list leaves the menu and the selection as they were. Returns the selected entry.
QString fill_menu(QComboBox* menu, QLabel* loading, const QStringList& versions, const QString& selected)
{
    QString chosen = selected;
    if (!versions.isEmpty()) {
        QStringList entries;
        for (const QString& v : versions)
            entries << QStringLiteral("v") + v;
        chosen = entries.first();
        if (menu) {
            menu->clear();
            menu->addItems(entries);
            menu->setCurrentIndex(0);
        }
    }
    if (loading)
        loading->clear();
    return chosen;
}
} // namespace

void SetupPage::_populate_version_menus(const QStringList& sa, const QStringList& normal)
{
    selected_sa_version = fill_menu(sa_version_menu, sa_version_loading, sa, selected_sa_version);
    selected_normal_version = fill_menu(normal_version_menu, normal_version_loading, normal, selected_normal_version);
    if (version_menus_filled)
        version_menus_filled();
}
