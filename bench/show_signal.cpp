// Compiled only into the bench builds of the demo and of the anchor window: once the first
// window has painted its first frame, "first frame: N ms" (from the window's Show event, when
// its show() has made it, to the end of the paint pass) and "shown" go to standard output.
// Installed when the application object is made, so the program's own code is the shipped one,
// unchanged.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace {
class FirstFrame : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (done_ || !watched->isWidgetType() || !static_cast<QWidget*>(watched)->isWindow())
            return false;
        if (event->type() == QEvent::Show && !since_show_.isValid()) {
            since_show_.start();
        } else if (event->type() == QEvent::Paint) {
            done_ = true;
            // The rest of this paint pass (the child widgets, the flush) comes first.
            QTimer::singleShot(0, [this] {
                char line[64];
                const int n = std::snprintf(line, sizeof line, "first frame: %.2f ms\nshown\n",
                                            since_show_.isValid() ? since_show_.nsecsElapsed() / 1e6 : 0.0);
                (void)!::write(1, line, size_t(n));
            });
        }
        return false;
    }

private:
    bool done_ = false;
    QElapsedTimer since_show_;
};

void install_first_frame_signal()
{
    qApp->installEventFilter(new FirstFrame);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(install_first_frame_signal)
