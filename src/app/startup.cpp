#include "app/startup.h"
#include "ui/palette.h"
#include "bridge/release_catalog.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QPalette>
#include <QStyleFactory>
#include <future>

#ifdef Q_OS_WIN
#include <windows.h>
#include <shellscalingapi.h>
#endif

void declare_dpi_awareness()
{
#ifdef Q_OS_WIN
    // PROCESS_SYSTEM_DPI_AWARE; a failure leaves the default scaling.
    SetProcessDpiAwareness(static_cast<PROCESS_DPI_AWARENESS>(1));
#endif
}

void apply_light_look(QApplication& app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette p;
    p.setColor(QPalette::Window, QColor(WHITE));
    p.setColor(QPalette::Base, QColor(CARD_BG));
    p.setColor(QPalette::AlternateBase, QColor(LIGHT_GRAY));
    p.setColor(QPalette::WindowText, QColor(TEXT_PRIMARY));
    p.setColor(QPalette::Text, QColor(TEXT_PRIMARY));
    p.setColor(QPalette::Button, QColor(LIGHT_GRAY));
    p.setColor(QPalette::ButtonText, QColor(TEXT_PRIMARY));
    p.setColor(QPalette::Highlight, QColor(ACCENT_COLOR));
    p.setColor(QPalette::HighlightedText, QColor(CARD_BG));
    p.setColor(QPalette::ToolTipBase, QColor(CARD_BG));
    p.setColor(QPalette::ToolTipText, QColor(TEXT_PRIMARY));
    // setColor(role, colour) paints every group alike: without this a disabled button or entry
    // reads exactly like an enabled one.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(TEXT_HINT));
    app.setPalette(p);

    // "Segoe UI" where it is installed; otherwise the closest sans-serif face of the system.
    QFont f(QString::fromLatin1(UI_FONT_FAMILY));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSize(11);
    app.setFont(f);
    QFont::insertSubstitutions(QString::fromLatin1(UI_FONT_FAMILY),
                               {QStringLiteral("Helvetica Neue"), QStringLiteral("Noto Sans"),
                                QStringLiteral("Ubuntu"), QStringLiteral("DejaVu Sans"),
                                QStringLiteral("Liberation Sans"), QStringLiteral("Arial"), QStringLiteral("Symbola")});
    QFont::insertSubstitutions(QString::fromLatin1(LOG_FONT_FAMILY),
                               {QStringLiteral("Menlo"), QStringLiteral("Noto Sans Mono"),
                                QStringLiteral("Ubuntu Mono"), QStringLiteral("DejaVu Sans Mono"),
                                QStringLiteral("Liberation Mono"), QStringLiteral("Courier New")});
}

ReleaseNames discover_release_names(const Settings& settings, const Timings& timings)
{
    // The three listings are independent: asked at the same time, a silent site holds the window
    // back by one time-out instead of three. Each request builds its own network manager and
    // event loop on its thread; any failure keeps that name's fallback.
    auto ask = [&](Release release) {
        return std::async(std::launch::async, [&settings, &timings, release] {
            return fetch_latest_version(release, settings, timings);
        });
    };
    std::future<std::optional<QString>> firmware = ask(Release::Firmware);
    std::future<std::optional<QString>> super_admin = ask(Release::SuperAdminApk);
    std::future<std::optional<QString>> normal = ask(Release::NormalApk);
    return ReleaseNames::compute(settings, firmware.get(), super_admin.get(), normal.get());
}

Settings demo_settings(const QString& base_dir)
{
    Settings s;
    s.base_dir = base_dir;
    QDir().mkpath(base_dir);
    // A closed local port: every web request fails at once and the fallbacks are used.
    s.product_site_url = QStringLiteral("http://127.0.0.1:9");
    s.platform_tools_site_url = QStringLiteral("http://127.0.0.1:9");
    s.esptool_site_url = QStringLiteral("http://127.0.0.1:9");
    s.store_site_url = QStringLiteral("http://127.0.0.1:9");
    s.store_image_url = QStringLiteral("http://127.0.0.1:9");
    s.ch340_driver_site_url = QStringLiteral("http://127.0.0.1:9");
    s.cp210x_driver_site_url = QStringLiteral("http://127.0.0.1:9");
    // Simulated serial ports (scripts/demo.sh puts the board's port there).
    s.serial_dev_dir = QDir(base_dir).filePath(QStringLiteral("dev"));
    // The demo's board sits behind the USB-serial bridge most boards carry.
    s.serial_usb_ids = QHash<QString, UsbSerialId>{
        {QStringLiteral("ttyUSB0"), UsbSerialId{0x10C4, 0xEA60, QStringLiteral("CP2102 USB to UART Bridge Controller")}}};
    return s;
}
