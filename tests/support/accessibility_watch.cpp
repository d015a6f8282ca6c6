// Built into the tests as a static accessibility bridge plugin: Qt hands every update to the
// platform's bridges, the ones an update handler never sees included.
#define QT_STATICPLUGIN
#include "support/accessibility_watch.h"

#include <QAccessible>
#include <QAccessibleBridge>
#include <QAccessibleBridgePlugin>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QThread>
#include <QPointer>
#include <QtPlugin>
#include <atomic>
#include <unordered_map>
// The platform's own switch, as Qt's accessibility tests use it: without it the toolkit raises
// no update at all, since no assistive technology is listening on the offscreen platform.
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <mutex>

namespace {
std::mutex watch_mutex;
QStringList found;
std::atomic<int> seen{0};
std::atomic<bool> watching{false};

void set_platform_active(bool active)
{
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    if (QPlatformAccessibility* a = platform ? platform->accessibility() : nullptr)
        a->setActive(active);
}

QString event_name(QAccessible::Event type)
{
    const QMetaEnum e = QMetaEnum::fromType<QAccessible::Event>();
    const char* key = e.valueToKey(type);
    return key ? QString::fromLatin1(key) : QString::number(int(type));
}

// The children a reader was last shown of one interface, by the interface's id.
struct Listed {
    QPointer<QObject> object;
    QList<QPointer<QObject>> children;
};
std::unordered_map<QAccessible::Id, Listed> listed; // UI thread only

void note(QAccessibleEvent* event, QObject* object, const QString& what)
{
    // Off the UI thread the object may be going away: only the class name is read, which an
    // object being built or destroyed by its own thread still gives.
    const QString where = object ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(object->metaObject()->className()),
                                                                   object->objectName())
                                 : QStringLiteral("(no object)");
    const QString line = QStringLiteral("%1 for %2: %3").arg(event_name(event->type()), where, what);
    std::lock_guard lock(watch_mutex);
    if (!found.contains(line))
        found << line;
}

bool descends_from(const QObject* child, const QObject* ancestor)
{
    for (const QObject* o = child ? child->parent() : nullptr; o; o = o->parent())
        if (o == ancestor)
            return true;
    return false;
}

// A reader keeps the number of children it was shown and asks for them by index later, with no
// further word from the program in between (Qt announces no change of a widget's children). So an
// interface must not drop a child that still lives under its object: the reader's next question
// for the last index goes past the end of the list, which Qt 6.4's scroll area interface does not
// check (the crash of the desktop bridge in QAccessibleCache::idForObject).
void look_at_children(QAccessibleEvent* event, QAccessibleInterface* iface)
{
    QObject* object = iface->object();
    if (!object)
        return;
    QList<QPointer<QObject>> now;
    for (int i = 0, n = iface->childCount(); i < n; ++i)
        if (QAccessibleInterface* child = iface->child(i); child && child->object())
            now << child->object();
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    auto before = listed.find(id);
    if (before != listed.end() && before->second.object == object) {
        const qsizetype counted = before->second.children.size();
        for (const QPointer<QObject>& child : std::as_const(before->second.children))
            if (child && descends_from(child, object) && !now.contains(child))
                note(event, object, QStringLiteral("%1 \"%2\" left the children while it lives (a reader that counted %3 asks for index %4 of %5)")
                                        .arg(QString::fromLatin1(child->metaObject()->className()), child->objectName())
                                        .arg(counted).arg(counted - 1).arg(now.size()));
    }
    listed[id] = Listed{object, now};
}

void on_update(QAccessibleEvent* event)
{
    if (!watching)
        return;
    ++seen;
    QObject* object = event->object();
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        note(event, object, QStringLiteral("raised off the UI thread"));
        return;
    }
    if (!object)
        return;
    if (object->thread() != QCoreApplication::instance()->thread()) {
        note(event, object, QStringLiteral("object of another thread"));
        return;
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (!iface)
        note(event, object, QStringLiteral("no accessible interface"));
    else if (!iface->isValid())
        note(event, object, QStringLiteral("object already being destroyed"));
    // A reader looks at the object and the way up to its window.
    for (int depth = 0; iface && iface->isValid() && depth < 64; ++depth, iface = iface->parent())
        look_at_children(event, iface);
}

class WatchBridge : public QAccessibleBridge {
public:
    void setRootObject(QAccessibleInterface*) override {}
    void notifyAccessibilityUpdate(QAccessibleEvent* event) override { on_update(event); }
};
} // namespace

class AccessibilityWatchPlugin : public QAccessibleBridgePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QAccessibleBridgeFactoryInterface_iid FILE "accessibility_watch.json")
public:
    QAccessibleBridge* create(const QString&) override { return new WatchBridge; }
};

Q_IMPORT_PLUGIN(AccessibilityWatchPlugin)

AccessibilityWatch::AccessibilityWatch()
{
    {
        std::lock_guard lock(watch_mutex);
        found.clear();
    }
    seen = 0;
    listed.clear();
    set_platform_active(true);
    watching = true;
}

AccessibilityWatch::~AccessibilityWatch()
{
    watching = false;
    set_platform_active(false);
    listed.clear();
}

QStringList AccessibilityWatch::problems() const
{
    std::lock_guard lock(watch_mutex);
    return found;
}

int AccessibilityWatch::updates() const
{
    return seen;
}

#include "accessibility_watch.moc"
