#pragma once
#include "bridge/phone.h"

#include <QString>
#include <functional>
#include <optional>

class Dialogs;
class PhoneSessions;
class Services;
class QWidget;

// A yes/no question put to the operator before an operation starts; an empty title asks nothing.
struct Confirm {
    QString title;
    QString text;
};

// What an operation started without a phone connected does.
enum class NoPhone {
    ErrorBox, // "Error" / "No device connected", nothing runs
    InfoBox,  // "Info" / "No device connected", nothing runs (a list that would only be empty)
    TaskSays, // the task runs anyway: its first command refuses with "No device connected" and logs it
    Quiet,    // nothing is said and nothing runs (an action the page offers only with a phone shown)
};

// How a phone operation starts. Built from a NoPhone alone for an operation that asks nothing more.
struct PhoneStart {
    PhoneStart(NoPhone no_phone = NoPhone::ErrorBox) : no_phone(no_phone) {}
    // An operation that changes the phone: see `refused_while_provisioning`.
    static PhoneStart changing(NoPhone no_phone = NoPhone::ErrorBox)
    {
        PhoneStart how(no_phone);
        how.refused_while_provisioning = true;
        return how;
    }

    NoPhone no_phone;
    // The "Error" box's text without a phone (NoPhone::ErrorBox), when not "No device connected".
    QString no_phone_text;
    // Two runs on one phone interleave their commands: while a provisioning run (an install
    // wizard, a rack row, a recipe) holds the phone, an operation that changes it is refused with
    // "A provisioning run is still working on {serial}", logged and in an "Error" box. Asked once
    // the phone is found there, before any question.
    bool refused_while_provisioning = false;
    // The task runs on the UI thread before the start returns, not on a worker: only for one
    // short command whose answer the caller shows at once.
    bool on_ui_thread = false;
};

// Worker task of a phone operation, with the phone it was started on.
using PhoneTask = std::function<void(const Phone&)>;
// Worker task of a board operation, with the port it was started on.
using PortTask = std::function<void(const QString& port)>;

// How a page's board operation may start: the Coinbox page's own state, read when it starts.
struct BoardStart {
    // Another board operation runs: refused without a word (its buttons are disabled meanwhile).
    bool busy = false;
    bool tool_ready = false;
    // "Flash tools not installed" as a box, or refused without a word.
    bool box_when_no_tool = false;
    // The port chosen; asked only once the tool is there (the page without it has no port list).
    std::function<std::optional<QString>()> port;
    // true before the task starts, false on the UI thread once it has ended, whatever its outcome.
    std::function<void(bool held)> hold;
};

// The one way a page starts an operation: the check that there is something to work on, the
// question, then the task on a worker with what it acts on, taken once on the UI thread and held
// until the task ends (a phone that leaves halfway ends it; it is never swapped for another).
// Built from the services, the dialogs, a function that names the phone worked with now and the
// phones' sessions (which answer whether a provisioning run holds a phone; none: nothing is held).
class OperationStart {
public:
    OperationStart(Services& services, Dialogs& dialogs, QWidget* parent, std::function<Phone()> current_phone,
                   const PhoneSessions* sessions = nullptr);

    // UI thread. Without a phone see `how.no_phone`; a phone a provisioning run holds see
    // `how.refused_while_provisioning`; else `confirm` is asked (a "No" ends it), then the phone
    // worked with now is taken and `task` runs on a worker with it. True when it started.
    bool on_phone(PhoneTask task, const Confirm& confirm = {}, const PhoneStart& how = {});
    // The same with the page's own questions: `prepare` runs on the UI thread once a phone is
    // there, and returns the task, or an empty function when the operator cancelled or something
    // it needs is missing (it has said so).
    bool prepared_on_phone(const std::function<PhoneTask()>& prepare, const PhoneStart& how = {});
    // The same for questions about the phone itself (its serial in a prompt, a claim on it):
    // the phone is taken before `prepare` runs and the task gets that one.
    bool prepared_with_phone(const std::function<PhoneTask(const Phone&)>& prepare, const PhoneStart& how = {});
    // UI thread: true, after logging and showing why, when a provisioning run holds the phone
    // worked with now (false without a phone). For a start whose phone is checked elsewhere.
    bool refused_while_provisioning() const;
    // The same for a phone taken earlier.
    bool refused_while_provisioning(const Phone& phone) const;
    // UI thread: a phone taken earlier (whose check ran on a worker) goes on to `task`, after
    // `confirm`. True when it started.
    bool continue_on(const Phone& phone, PhoneTask task, const Confirm& confirm = {});
    // The phone worked with now (invalid when none is connected), for a page that shows its
    // state rather than starting anything.
    Phone phone_now() const { return current_phone_(); }

    // UI thread. The board's operations run one at a time: refused while one runs; "Flash tools
    // not installed" / "Select a serial port first" as today; then `confirm`, and `task` on a
    // worker with the port chosen, the page's controls held until it ends. An exception the task
    // lets out is logged "Failed: {why}". True when it started.
    bool on_port(const BoardStart& board, PortTask task, const Confirm& confirm = {});
    // The same with the page's own questions about that port (see prepared_on_phone), asked after
    // `confirm`; `prepare` reads the page's settings for the task on the UI thread.
    bool prepared_on_port(const BoardStart& board, const std::function<PortTask(const QString& port)>& prepare,
                          const Confirm& confirm = {});

    Dialogs& dialogs() const { return dialogs_; }
    QWidget* parent() const { return parent_; }
    // Runs `fn` on the UI thread (from a worker task).
    void post(std::function<void()> fn, int delay_ms = 0) const;

private:
    // The question; true when none was asked or it was answered "Yes".
    bool confirmed(const Confirm& confirm) const;
    // A phone is there and may start the operation `how` describes (said when not).
    bool phone_ready(const PhoneStart& how) const;
    void run_with(const Phone& phone, PhoneTask task, const PhoneStart& how);
    std::optional<QString> port_ready(const BoardStart& board) const;
    void run_on_port(const BoardStart& board, const QString& port, PortTask task);

    Services& services_;
    Dialogs& dialogs_;
    QWidget* parent_;
    std::function<Phone()> current_phone_;
    const PhoneSessions* sessions_;
};
