#include "app/scroll_area_accessible.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace {
// Qt 6.4's own interface for a scroll area lists the viewport and only the scroll bars that show,
// and answers child(i) without looking at i. A page hides its bar whenever its content fits, and
// nothing tells a reader that the count changed: a reader that counted the page's children while
// the bar showed asked for the last one after it hid, and the program read past the end of the
// list into QAccessible::queryAccessibleInterface (SIGSEGV in QAccessibleCache::idForObject,
// from the desktop bridge, a few seconds into a rack run as the Setup page changed).
// QAccessibleWidget lists every child widget and checks the index.
QAccessibleInterface* scroll_area_factory(const QString& class_name, QObject* object)
{
    if ((class_name == QLatin1String("QScrollArea") || class_name == QLatin1String("QAbstractScrollArea")) && object
        && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Client);
    return nullptr;
}
} // namespace

void install_scroll_area_accessible()
{
    static const bool installed = [] {
        QAccessible::installFactory(scroll_area_factory);
        return true;
    }();
    (void)installed;
}
