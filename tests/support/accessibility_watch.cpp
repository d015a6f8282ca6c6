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
#include <QtPlugin>
#include <atomic>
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

void note(QAccessibleEvent* event, QObject* object, const QString& what)
{
    // Off the UI thread the object may be going away: only the class name is read, which an
    // object being built or destroyed by its own thread still gives.
    const QString where = object ? QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(object->metaObject()->className()),
                                                                   object->objectName())
                                 : QStringLiteral("(no object)");
    std::lock_guard lock(watch_mutex);
    found << QStringLiteral("%1 for %2: %3").arg(event_name(event->type()), where, what);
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
    set_platform_active(true);
    watching = true;
}

AccessibilityWatch::~AccessibilityWatch()
{
    watching = false;
    set_platform_active(false);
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
