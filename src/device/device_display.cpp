// Showing the connection state in the navigation bar.
#include "app/brenvo_manager.h"
#include "app/palette.h"

#include <QLabel>

void BrenvoManager::update_device_display()
{
    if (device_connected) {
        const QMap<QString, QString> info = device_info.get();
        QString name = (info.value(QStringLiteral("ro.product.brand")) + QLatin1Char(' ')
                        + info.value(QStringLiteral("ro.product.model")))
                           .trimmed();
        if (name.isEmpty())
            name = current_device.get();
        device_indicator->setText(QStringLiteral("\u25CF Connected"));
        device_indicator->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(INDICATOR_CONNECTED));
        device_name_label->setText(name);
    } else {
        device_indicator->setText(QStringLiteral("\u25CF No Device"));
        device_indicator->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(INDICATOR_NO_DEVICE));
        device_name_label->setText(QString());
        set_waiting_text(QStringLiteral("\u23F3 Waiting for device..."));
    }
}

void BrenvoManager::set_waiting_text(const QString& text)
{
    waiting_text = text;
}
