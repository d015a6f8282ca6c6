#include "ui/operation_start.h"
#include "ui/dialogs.h"
#include "bridge/process_runner.h"
#include "core/services.h"

OperationStart::OperationStart(Services& services, Dialogs& dialogs, QWidget* parent, std::function<Phone()> current_phone)
    : services_(services), dialogs_(dialogs), parent_(parent), current_phone_(std::move(current_phone))
{
}

bool OperationStart::confirmed(const Confirm& confirm) const
{
    return confirm.title.isEmpty() || dialogs_.ask_yes_no(parent_, confirm.title, confirm.text);
}

bool OperationStart::phone_there(NoPhone no_phone) const
{
    if (no_phone == NoPhone::TaskSays || current_phone_().valid())
        return true;
    if (no_phone == NoPhone::InfoBox)
        dialogs_.info(parent_, QStringLiteral("Info"), QStringLiteral("No device connected"));
    else
        dialogs_.error(parent_, QStringLiteral("Error"), QStringLiteral("No device connected"));
    return false;
}

bool OperationStart::on_phone(PhoneTask task, const Confirm& confirm, NoPhone no_phone)
{
    if (!phone_there(no_phone))
        return false;
    return continue_on(Phone(), std::move(task), confirm);
}

bool OperationStart::prepared_on_phone(const std::function<PhoneTask()>& prepare, NoPhone no_phone)
{
    if (!phone_there(no_phone))
        return false;
    PhoneTask task = prepare();
    if (!task)
        return false;
    return continue_on(Phone(), std::move(task), {});
}

bool OperationStart::continue_on(const Phone& phone, PhoneTask task, const Confirm& confirm)
{
    if (!confirmed(confirm))
        return false;
    // Taken after the questions: a modal question lets the device poll run, and the phone the
    // operator answered about is the one shown when they answered.
    const Phone held = phone.valid() ? phone : current_phone_();
    services_.tasks.run([held, task = std::move(task)] { task(held); });
    return true;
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
    const std::optional<QString> port = board.port ? board.port() : std::nullopt;
    if (!port)
        dialogs_.error(parent_, QStringLiteral("Error"), QStringLiteral("Select a serial port first"));
    return port;
}

bool OperationStart::on_port(const BoardStart& board, PortTask task, const Confirm& confirm)
{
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
    services_.tasks.run([this, hold = board.hold, port, task = std::move(task)] {
        try {
            task(port);
        } catch (const std::exception& e) {
            services_.log.add(QStringLiteral("Failed: %1").arg(error_text(e)), LogLevel::Error);
        }
        if (hold)
            services_.tasks.post([hold] { hold(false); });
    });
}

void OperationStart::post(std::function<void()> fn, int delay_ms) const
{
    services_.tasks.post(std::move(fn), delay_ms);
}
