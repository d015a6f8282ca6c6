// Is the launcher app (or another package) on the phone? Guards the launcher's own actions; the
// guard asks on a worker, since a phone that hangs would hold the window for the whole time-out.
#include "app/launcher_check.h"
#include "app/brenvo_manager.h"
#include "operations/app_presence.h"

#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include "bridge/launcher_app.h"

void when_launcher_installed(BrenvoManager& m, const QList<QWidget*>& hold, std::function<void(const Phone&)> then)
{
    if (!m.require_device())
        return;
    const Phone phone = m.take_phone();
    QList<QPointer<QWidget>> held;
    for (QWidget* w : hold) {
        if (w && w->isEnabled()) {
            w->setEnabled(false);
            held << w;
        }
    }
    m.run_task([&m, phone, held, then = std::move(then)] {
        QString why;
        const std::optional<bool> installed = read_app_installed(*m.bridge, phone, QString::fromLatin1(PACKAGE_NAME), &why);
        m.post([&m, phone, held, then, installed, why] {
            for (const QPointer<QWidget>& w : held)
                if (w)
                    w->setEnabled(true);
            if (!installed) {
                m.dialogs->error(m.root, QStringLiteral("Error"),
                                 QStringLiteral("Could not check whether Brenvo is installed:\n%1").arg(why));
                return;
            }
            if (!*installed) {
                m.dialogs->error(m.root, QStringLiteral("Error"),
                                 QStringLiteral("Brenvo app is not installed.\nInstall the APK first from the Setup tab."));
                return;
            }
            then(phone);
        });
    });
}
