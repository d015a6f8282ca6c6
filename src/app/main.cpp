#include "app/app_icon.h"
#include "app/brenvo_manager.h"
#include "ui/palette.h"
#include "app/startup.h"
#include "app/startup_steps.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    StartupSteps steps;
    steps.next("application object");
    declare_dpi_awareness();
    // Names the per-user data folder (~/.local/share/brenvo-device-manager) and ties the window
    // to the installed menu entry and its icon on desktops that match them by name.
    QCoreApplication::setApplicationName(QString::fromLatin1(APP_ID_NAME));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(APP_DESKTOP_ID));
    QApplication app(argc, argv);
    steps.next("light look");
    apply_light_look(app);
    steps.next("application icon");
    QApplication::setWindowIcon(app_icon());

    steps.next("release names");
    Settings settings;
#ifdef BRENVO_DEMO_BASE_DIR
    settings = demo_settings(QStringLiteral(BRENVO_DEMO_BASE_DIR));
#endif
#ifdef BRENVO_PACKAGED
    settings.packaged = true;
#endif
    AppConfig config;
    config.settings = settings;
    config.names = discover_release_names(settings, Timings{});
    config.dialogs = std::make_shared<QtDialogs>();

    steps.next("main window");
    QMainWindow window;
    window.setStyleSheet(QStringLiteral("QMainWindow { background: %1; }").arg(QString::fromLatin1(WHITE)));
    steps.end(); // the application object times its own steps
    new BrenvoManager(&window, std::move(config));
    steps.next("first events");
    QCoreApplication::processEvents();
    steps.next("show");
    if (const QScreen* screen = window.screen()) {
        const QSize s = screen->size();
        window.setGeometry(s.width() / 2 - 475, s.height() / 2 - 350, 950, 700);
    }
    window.show();
    steps.end();
    const int rc = app.exec();
    // Worker tasks are never waited for: leave without running destructors under their feet.
    std::fflush(nullptr);
    std::_Exit(rc);
}
