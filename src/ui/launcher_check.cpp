// Is the launcher app (or another package) on the phone? Guards the launcher's own actions; the
// guard asks on a worker, since a phone that hangs would hold the window for the whole time-out.
#include "ui/launcher_check.h"
#include "ui/page_context.h"
#include "ui/dialogs.h"
#include "bridge/launcher_app.h"
#include "operations/app_presence.h"

#include <QPointer>
#include <QWidget>

// Goes UI thread, worker, then UI thread again through `post`. `start` and `bridge` are captured
// by reference, so both must outlive the queued check; `hold`, `then` and the phone are copied.
void when_launcher_installed(OperationStart& start, Bridge& bridge, const QList<QWidget*>& hold,
                             std::function<void(const Phone&)> then)
{
    // The widgets are disabled inside the prepare step, which runs only once a phone is there;
    // without one they are never touched.
    start.prepared_on_phone([&start, &bridge, hold, then = std::move(then)]() -> PhoneTask {
        QList<QPointer<QWidget>> held;
        for (QWidget* w : hold) {
            // A widget already disabled is left out of `held`, so the answer does not enable
            // something another rule had turned off.
            if (w && w->isEnabled()) {
                w->setEnabled(false);
                held << w;
            }
        }
        return [&start, &bridge, held, then](const Phone& phone) {
            QString why;
            const std::optional<bool> installed = read_app_installed(bridge, phone, QString::fromLatin1(PACKAGE_NAME), &why);
            start.post([&start, phone, held, then, installed, why] {
                // Comes before the three outcomes below, so each leaves the widgets usable. A
                // widget destroyed during the check reads as null here.
                for (const QPointer<QWidget>& w : held)
                    if (w)
                        w->setEnabled(true);
                // An empty optional means the question failed, which is not the same as an answer
                // of "not installed".
                if (!installed) {
                    start.dialogs().error(start.parent(), QStringLiteral("Error"),
                                          QStringLiteral("Could not check whether Brenvo is installed:\n%1").arg(why));
                    return;
                }
                if (!*installed) {
                    start.dialogs().error(start.parent(), QStringLiteral("Error"),
                                          QStringLiteral("Brenvo app is not installed.\nInstall the APK first from the Setup tab."));
                    return;
                }
                then(phone);
            });
        };
    });
}

void when_launcher_installed(PageContext& m, const QList<QWidget*>& hold, std::function<void(const Phone&)> then)
{
    when_launcher_installed(*m.start, *m.bridge, hold, std::move(then));
}

void on_launcher_phone(OperationStart& start, Bridge& bridge, const QList<QWidget*>& hold, PhoneTask task,
                       const Confirm& confirm)
{
    // `confirm` travels with the task, so the operator is asked only after the app was found.
    when_launcher_installed(start, bridge, hold, [&start, task = std::move(task), confirm](const Phone& phone) {
        start.continue_on(phone, task, confirm);
    });
}
