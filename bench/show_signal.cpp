// Compiled only into the bench builds of the demo and of the anchor window: once the first
// window has painted its first frame, "shown" goes to standard output. Installed when the
// application object is made, so the program's own code is the shipped one, unchanged.
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <unistd.h>

namespace {
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            done_ = true;
            // The rest of this paint pass (the child widgets, the flush) comes first.
            QTimer::singleShot(0, [] { (void)!::write(1, "shown\n", 6); });
        }
        return false;
    }

private:
    bool done_ = false;
};

void install_first_frame_signal()
{
    qApp->installEventFilter(new FirstFrame);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(install_first_frame_signal)
