/*
 * Decides whether an operation may start and then launches it. Phone starts pass through
 * `phone_ready` and end in `run_with`; board starts pass through `port_ready` and end in
 * `run_on_port`. The checks, questions and prepare steps run in the caller's thread, and a false
 * return means the task was not launched. Tasks capture the phone or port by value, so a later
 * change of selection does not reach them.
 */
#include "ui/operation_start.h"
#include "ui/dialogs.h"
#include "bridge/process_runner.h"
#include "core/services.h"
#include "device/phone_sessions.h"

OperationStart::OperationStart(Services& services, Dialogs& dialogs, QWidget* parent, std::function<Phone()> current_phone,
                               const PhoneSessions* sessions)
    : services_(services), dialogs_(dialogs), parent_(parent), current_phone_(std::move(current_phone)), sessions_(sessions)
{
}

bool OperationStart::confirmed(const Confirm& confirm) const
{
    return confirm.title.isEmpty() || dialogs_.ask_yes_no(parent_, confirm.title, confirm.text);
}

// True means the start may go on, not that a phone exists: with `TaskSays` an invalid phone
// passes, and the provisioning check is skipped.
bool OperationStart::phone_ready(const PhoneStart& how) const
{
    const Phone phone = current_phone_();
    if (!phone.valid()) {
        switch (how.no_phone) {
        case NoPhone::TaskSays:
            return true;
        case NoPhone::Quiet:
            return false;
        case NoPhone::InfoBox:
            dialogs_.info(parent_, QStringLiteral("Info"), QStringLiteral("No device connected"));
            return false;
        case NoPhone::ErrorBox:
            // Leaves the switch for the box below, the one case that uses `no_phone_text`.
            break;
        }
        dialogs_.error(parent_, QStringLiteral("Error"),
                       how.no_phone_text.isEmpty() ? QStringLiteral("No device connected") : how.no_phone_text);
        return false;
    }
    return !(how.refused_while_provisioning && refused_while_provisioning(phone));
}

bool OperationStart::refused_while_provisioning() const
{
    return refused_while_provisioning(current_phone_());
}

bool OperationStart::refused_while_provisioning(const Phone& phone) const
{
    // The phone's validity is tested before its serial is used for the lookup.
    if (!sessions_ || !phone.valid() || !sessions_->provisioning(phone.serial()))
        return false;
    const QString line = PhoneSession::provisioning_refusal(phone.serial());
    services_.log.add(line, LogLevel::Error);
    dialogs_.error(parent_, QStringLiteral("Error"), line);
    return true;
}

bool OperationStart::on_phone(PhoneTask task, const Confirm& confirm, const PhoneStart& how)
{
    // The phone check comes first, so no question is put for an operation that could not start.
    if (!phone_ready(how) || !confirmed(confirm))
        return false;
    // Taken after the questions: a modal question lets the device poll run, and the phone the
    // operator answered about is the one shown when they answered.
    run_with(current_phone_(), std::move(task), how);
    return true;
}

bool OperationStart::prepared_on_phone(const std::function<PhoneTask()>& prepare, const PhoneStart& how)
{
    if (!phone_ready(how))
        return false;
    PhoneTask task = prepare();
    if (!task)
        return false;
    // Reads the phone again after `prepare`, whose dialogs may have let it change;
    // `prepared_with_phone` instead fixes it beforehand.
    run_with(current_phone_(), std::move(task), how);
    return true;
}

bool OperationStart::prepared_with_phone(const std::function<PhoneTask(const Phone&)>& prepare, const PhoneStart& how)
{
    if (!phone_ready(how))
        return false;
    // With `TaskSays` this phone can be invalid, so `prepare` must cope with that.
    const Phone phone = current_phone_();
    PhoneTask task = prepare(phone);
    if (!task)
        return false;
    run_with(phone, std::move(task), how);
    return true;
}

bool OperationStart::continue_on(const Phone& phone, PhoneTask task, const Confirm& confirm)
{
    if (!confirmed(confirm))
        return false;
    // A valid phone is kept even if another is shown by now. The default start options mean a
    // worker, with no provisioning check here; a caller that needs one asks
    // `refused_while_provisioning` itself.
    run_with(phone.valid() ? phone : current_phone_(), std::move(task), {});
    return true;
}

void OperationStart::run_with(const Phone& phone, PhoneTask task, const PhoneStart& how)
{
    // On the UI thread the task has finished when this returns, and what it throws reaches the
    // caller.
    if (how.on_ui_thread)
        task(phone);
    else
        services_.tasks.run([phone, task = std::move(task)] { task(phone); });
}

std::optional<QString> OperationStart::port_ready(const BoardStart& board) const
{
    if (board.busy)
        return std::nullopt; // a second tool on the port would reset the chip mid-write
    if (!board.tool_ready) {
        if (board.box_when_no_tool)
            dialogs_.error(parent_, QStringLiteral("Error"), QStringLiteral("Flash tools not installed"));
        return std::nullopt;
    }
    // An unset `port` callback counts as no port chosen and gives the same box.
    const std::optional<QString> port = board.port ? board.port() : std::nullopt;
    if (!port)
        dialogs_.error(parent_, QStringLiteral("Error"), QStringLiteral("Select a serial port first"));
    return port;
}

bool OperationStart::on_port(const BoardStart& board, PortTask task, const Confirm& confirm)
{
    // The port is read before the question, so the one in use when the start was requested is kept
    // whatever is selected meanwhile.
    const std::optional<QString> port = port_ready(board);
    if (!port || !confirmed(confirm))
        return false;
    run_on_port(board, *port, std::move(task));
    return true;
}

bool OperationStart::prepared_on_port(const BoardStart& board, const std::function<PortTask(const QString& port)>& prepare,
                                      const Confirm& confirm)
{
    const std::optional<QString> port = port_ready(board);
    if (!port || !confirmed(confirm))
        return false;
    PortTask task = prepare(*port);
    // Leaves before `run_on_port`, so the controls were not yet held and need no release.
    if (!task)
        return false;
    run_on_port(board, *port, std::move(task));
    return true;
}

void OperationStart::run_on_port(const BoardStart& board, const QString& port, PortTask task)
{
    // An esptool older than 4.8 takes no lock on the port: a second process resets the chip in
    // the middle of a write. Nothing that starts another operation or changes its inputs stays
    // live until this one has ended, whatever its outcome.
    if (board.hold)
        board.hold(true);
    // `hold` is copied because `board` is only a reference to the caller's object, which may be
    // gone when the worker runs. `this` is captured too, so this object must outlive the task.
    services_.tasks.run([this, hold = board.hold, port, task = std::move(task)] {
        // Catching here lets a failed task still reach the release below; otherwise the page's
        // controls would stay held.
        try {
            task(port);
        } catch (const std::exception& e) {
            services_.log.add(QStringLiteral("Failed: %1").arg(error_text(e)), LogLevel::Error);
        }
        // Posted because `hold` changes the page's controls, which belong to the UI thread.
        if (hold)
            services_.tasks.post([hold] { hold(false); });
    });
}

void OperationStart::post(std::function<void()> fn, int delay_ms) const
{
    services_.tasks.post(std::move(fn), delay_ms);
}
