// Finding the phone's home app and disabling it.
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include "bridge/bridge.h"
#include "device/device_tracker.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "security/security_page.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"
#include "bridge/package_answers.h"
#include "operations/home_app.h"

#include <QLabel>
#include <QMainWindow>

// The stored result is emptied before the new detection starts. Until the worker stores another
// one, disable_detected_launcher finds nothing and cannot act on the previous answer.
void SecurityPage::detect_current_launcher()
{
    m.start->prepared_on_phone([this]() -> PhoneTask {
        if (const PhoneSessions::Session session = m.session())
            session->detected_launcher.set(QString());
        return [this](const Phone& phone) { _detect_launcher_worker(phone); };
    });
}

// Each kind of answer gives a log line, a label text and a package to remember. Only
// HomeKind::Other passes a package on; the four other kinds pass an empty one, which keeps the
// Disable button from acting on them.
void SecurityPage::_detect_launcher_worker(const Phone& phone)
{
    m.log(QStringLiteral("Detecting current launcher..."));
    try {
        const HomeApp home = read_home_app(*m.bridge, phone);
        const QString& package = home.package;
        switch (home.kind) {
        case HomeKind::Brenvo:
            m.log(QStringLiteral("Current: Brenvo (your app)"), LogLevel::Success);
            // The label names the app but the stored package is empty, so Disable answers "No
            // launcher detected" instead of switching off Brenvo itself.
            _show_detected(phone, QStringLiteral("Brenvo (your app)"), SUCCESS_COLOR, QString());
            break;
        case HomeKind::Other:
            m.log(QStringLiteral("Current launcher: %1").arg(package), LogLevel::Success);
            _show_detected(phone, package, WARNING_COLOR, package);
            break;
        case HomeKind::Chooser:
            m.log(QStringLiteral("No default launcher set"), LogLevel::Warning);
            _show_detected(phone, QStringLiteral("No default launcher set"), WARNING_COLOR, QString());
            break;
        case HomeKind::NoHome:
            m.log(QStringLiteral("No home app enabled"), LogLevel::Warning);
            _show_detected(phone, QStringLiteral("No home app enabled"), WARNING_COLOR, QString());
            break;
        case HomeKind::Nothing:
            m.log(QStringLiteral("Could not detect launcher"), LogLevel::Warning);
            _show_detected(phone, QStringLiteral("Not detected"), ERROR_COLOR, QString());
            break;
        }
    } catch (const std::exception& e) {
        // An exception leaves the label as it was, and the stored package stays empty from the
        // start of the detection.
        log_failure(m.services->log, QStringLiteral("Detection failed: "), e);
    }
}

// A detection that ends after its phone left or another was chosen is kept with its phone and
// not shown: its home app is not the shown phone's.
void SecurityPage::_show_detected(const Phone& phone, const QString& text, const char* color, const QString& package)
{
    // Stored through the phone the worker was given, not through the session on display, so a late
    // result cannot end up with another phone. A phone without a session just loses the result.
    if (const PhoneSessions::Session session = m.device->session_of(phone))
        session->detected_launcher.set(package);
    // Called from worker tasks, so the widget work is posted. Only the pointer of color is
    // captured: pass a constant that lives on, never the data of a temporary string.
    m.post([this, phone, text, color] {
        // Asked when the posted call runs, since another phone may have been chosen between the
        // post and this moment.
        if (!m.device->is_current(phone))
            return;
        set_value_text(current_launcher_label, text);
        current_launcher_label->setStyleSheet(label_style(color));
    });
}

// The package is read at the click and captured by value. The confirmation and the command
// therefore name the same app, even if a detection changes the stored value in between.
void SecurityPage::disable_detected_launcher()
{
    const PhoneSessions::Session shown = m.session();
    const QString package = shown ? shown->detected_launcher.get() : QString();
    if (package.isEmpty()) {
        m.dialogs->info(m.root, QStringLiteral("Info"), QStringLiteral("No launcher detected. Click 'Detect' first."));
        return;
    }
    const Confirm confirm{QStringLiteral("Confirm"), QStringLiteral("Disable launcher:\n%1?").arg(package)};
    m.start->on_phone([this, package](const Phone& phone) {
        // The label changes only when the command was judged done; after a refusal it still shows
        // the plain package name. The package is stored again, so a second click repeats the
        // command for the same app.
        if (run_judged(*m.bridge, phone, single_action({"shell", "pm", "disable-user", "--user", "0", package}, disabled_answer(package),
                                               QStringLiteral("Disabled: %1").arg(package), QStringLiteral("Could not disable: ")))
                .done())
            _show_detected(phone, package + QStringLiteral(" (DISABLED)"), SUCCESS_COLOR, package);
    }, confirm, NoPhone::TaskSays);
}
