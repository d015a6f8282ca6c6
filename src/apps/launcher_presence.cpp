// Is the launcher app (or another package) on the phone? Guards the launcher's own actions; the
// guard asks on a worker, since a phone that hangs would hold the window for the whole time-out.
#include "app/brenvo_manager.h"
#include "apps/apps_page.h"
#include "bridge/bridge.h"

#include <QMainWindow>
#include <QPointer>
#include <QWidget>
#include "bridge/launcher_app.h"
#include "bridge/package_name.h"
#include "apps/app_listing.h"
#include "bridge/package_answers.h"
#include "device/install_state.h"

bool AppsPage::is_app_installed(const Phone& phone, const QString& package)
{
    return _read_app_installed(phone, package).value_or(false);
}

// Absent when the phone gave no answer to the question: a failed list is no proof that the
// package is missing, and must not be reported as "not installed".
std::optional<bool> AppsPage::_read_app_installed(const Phone& phone, const QString& package, QString* why)
{
    if (!is_valid_package_name(package))
        return false;
    try {
        const ProcessResult r = m.bridge->run_adb(phone, {"shell", "pm", "list", "packages", package});
        if (!list_answer_ok(r.exit_code, r.combined())) {
            if (why)
                *why = refusal_reason(r);
            return std::nullopt;
        }
        return package_listed(r.stdout_text, package);
    } catch (const std::exception& e) {
        if (why)
            *why = error_text(e);
        return std::nullopt;
    }
}

void AppsPage::when_launcher_installed(const QList<QWidget*>& hold, std::function<void(const Phone&)> then)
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
    m.run_task([this, phone, held, then = std::move(then)] {
        QString why;
        const std::optional<bool> installed = _read_app_installed(phone, QString::fromLatin1(PACKAGE_NAME), &why);
        m.post([this, phone, held, then, installed, why] {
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
