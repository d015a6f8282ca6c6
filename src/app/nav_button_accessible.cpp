/*
 * Plugs a page-tab interface for NavButton into Qt's accessibility factories. State is read from
 * the button at each query, and the press action calls the button's own press().
 */
#include "app/nav_button_accessible.h"
#include "app/nav_button.h"

#include <QAccessibleWidget>

namespace {
class NavButtonAccessible : public QAccessibleWidget {
public:
    explicit NavButtonAccessible(NavButton* b) : QAccessibleWidget(b, QAccessible::PageTab) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = button()->is_active();
        return s;
    }

    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

    void doAction(const QString& action) override
    {
        if (action == pressAction())
            button()->press();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    NavButton* button() const { return static_cast<NavButton*>(widget()); }
};

QAccessibleInterface* nav_button_factory(const QString& class_name, QObject* object)
{
    // Qt also asks for other classes and for base class names; nullptr lets its search go on. The
    // name check is what makes the cast valid.
    if (class_name == QLatin1String("NavButton") && object && object->isWidgetType())
        return new NavButtonAccessible(static_cast<NavButton*>(object));
    return nullptr;
}
} // namespace

void install_nav_button_accessible()
{
    // The static's initialiser runs once, so only the first call installs the factory.
    static const bool installed = [] {
        QAccessible::installFactory(nav_button_factory);
        return true;
    }();
    (void)installed;
}
