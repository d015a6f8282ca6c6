// Provisioning several phones at once: the steps of the computer run once, then every ticked
// phone runs the install wizard's phone steps on a worker task of its own, its row showing its
// step and how it ended. The installs take turns through a few slots.
#include "ui/page_context.h"
#include "ui/widget_kit.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/launcher_app.h"
#include "device/device_listing.h"
#include "device/device_tracker.h"
#include "device/install_state.h"
#include "setup/install_slots.h"
#include "setup/install_wizard_run.h"
#include "setup/provisioning_rules.h"
#include "setup/rack_rules.h"
#include "setup/rack_window.h"
#include "setup/recipe_phone.h"
#include "setup/setup_page.h"
#include "setup/wizard_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <atomic>

// One opened rack window and what its phones did. The lists are touched on the UI thread only.
struct RackRun {
    QPointer<RackWindow> window;
    QStringList serials;
    // Each row's entry as last listed: a phone plugged in again into its port finds its row.
    QList<ListedEntry> entries;
    QList<std::optional<RackPhoneFacts>> facts;
    QList<RackEnd> ends;
    QList<bool> started; // ticked at a Start (or a retry) at least once
    int running = 0;
    std::shared_ptr<InstallSlots> install_slots;
    // Set by "Stop them": the runs of the last Start (or retry) send no further command.
    std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
    // The recipe of the last Start (or retry), run on each phone after its provisioning, and
    // the report rows of that run, one per phone, in the order they ended.
    std::optional<PickedRecipe> recipe;
    QList<RecipeReportRow> report_rows;
};

namespace {
const InstallWizardPlan& plan_for(bool super_admin)
{
    return super_admin ? super_admin_wizard_plan() : normal_wizard_plan();
}

// The phone of a row now: the name its entry has in the latest listing (its connection renamed,
// or the phone plugged in again into the row's port), kept as the row's from here on.
Phone row_phone(PageContext& m, RackRun& rack, int row)
{
    const QList<ListedEntry> now = m.device->listed.get();
    const QString name = replugged_entry(now, rack.entries[row]);
    for (const ListedEntry& e : now)
        if (e.serial == name)
            rack.entries[row] = e;
    rack.serials[row] = name;
    return Phone(name);
}

void post_to_window(PageContext& m, const std::shared_ptr<RackRun>& rack, std::function<void(RackWindow*)> f)
{
    m.post([rack, f = std::move(f)] {
        if (rack->window)
            f(rack->window);
    });
}

// Before a phone's first run its row warns of a refusal to come: accounts on a phone ticked for
// Super Admin.
void show_tick_warning(RackRun& rack, int row)
{
    RackWindow* w = rack.window;
    if (!w || rack.started.value(row) || rack.running > 0 || !rack.facts.value(row))
        return;
    w->set_state(row, rack_tick_warning(*rack.facts[row], w->super_admin(), w->rows[row].tick->isChecked()));
}

// The rack's status line stands for the computer's steps (bridge tools, APK download).
class ComputerReport : public RunReport {
public:
    ComputerReport(PageContext& m, std::shared_ptr<RackRun> rack) : m(m), rack(std::move(rack)) {}
    void row(int, StepState) override {}
    void status(const QString& text) override
    {
        post_to_window(m, rack, [text](RackWindow* w) { w->set_status(text); });
    }
    void failed(int, const QString& text) override
    {
        reason = text;
        status(text);
    }
    void stopped(int, const QString& step) override { stopped_at = step; }
    void finished(const InstallWizardPlan&) override {}
    void log(const QString& text, LogLevel level) override { m.log(text, level); }
    QString reason;
    QString stopped_at; // the computer's step the rack was stopped at, if it was

private:
    PageContext& m;
    std::shared_ptr<RackRun> rack;
};
} // namespace

// One phone's row of the rack as its run's report; its log lines carry its serial in front.
class RackRowReport : public RunReport {
public:
    RackRowReport(SetupPage& page, PageContext& m, std::shared_ptr<RackRun> rack, int index, Phone phone,
                  const InstallWizardPlan& plan, std::shared_ptr<void> claim)
        : page(page), m(m), rack(std::move(rack)), index(index), phone(std::move(phone)), plan(plan),
          claim(std::move(claim))
    {
    }
    void row(int n, StepState step) override
    {
        if (step == StepState::Working)
            state(plan.steps.value(n - 1));
    }
    void status(const QString& text) override { state(text); }
    void failed(int n, const QString& text) override
    {
        if (phone.stopped())
            end(RackEnd::Disconnected, plan.steps.value(n - 1));
        else
            end(RackEnd::Failed, text);
    }
    void stopped(int, const QString& step) override { end(RackEnd::Stopped, step); }
    void finished(const InstallWizardPlan&) override
    {
        if (!recipe) {
            end(RackEnd::Done, QString());
            return;
        }
        // The recipe's steps follow on this phone's own task; the row shows each stage.
        RecipeProgress progress;
        progress.stage_started = [this](const QString& stage) { state(QStringLiteral("Recipe: %1").arg(stage)); };
        progress.stop_requested = [stop = rack->stop] { return stop->load(); };
        RecipeReportRow row = run_recipe_on_phone(*m.bridge, phone, *recipe, QString(), progress);
        const QString result = row.result;
        recipe_row = std::move(row);
        if (result == QLatin1String("Done"))
            end(RackEnd::Done, QString());
        else if (result.startsWith(QLatin1String("Disconnected at ")))
            end(RackEnd::Disconnected, result.mid(16));
        else if (result.startsWith(QLatin1String("Stopped at ")))
            end(RackEnd::Stopped, result.mid(11));
        else
            end(RackEnd::Failed, result.startsWith(QLatin1String("Failed: ")) ? result.mid(8) : result);
    }
    void log(const QString& text, LogLevel level) override
    {
        if (level == LogLevel::Error)
            error_logged = true;
        m.log(QStringLiteral("%1: %2").arg(phone.serial(), text), level);
    }
    bool installs_take_turns() const override { return true; }
    std::shared_ptr<void> install_slot() override
    {
        bool waited = false;
        std::shared_ptr<void> slot = rack->install_slots->take([&] {
            waited = true;
            state(QStringLiteral("Waiting for install slot"));
        });
        if (waited)
            state(QStringLiteral("Installing app on device..."));
        return slot;
    }

    // Once per run: the row's ending, and the summary when it was the last phone running.
    void end(RackEnd how, const QString& detail)
    {
        if (ended.exchange(true))
            return;
        claim.reset(); // the row's last word: no command follows, the phone is free again
        const QString text = rack_end_text(how, detail);
        // A refusal the run already logged with its advice (the device owner's) is not logged
        // a second time as the row's ending.
        if (how != RackEnd::Failed || !error_logged)
            log(text, how == RackEnd::Done ? LogLevel::Success : how == RackEnd::Failed ? LogLevel::Error : LogLevel::Warning);
        SetupPage* p = &page;
        PageContext* app = &m;
        m.post([p, app, rack = rack, i = index, how, text, recipe = recipe, row = recipe_row] {
            rack->ends[i] = how;
            if (recipe)
                p->add_rack_report_row(rack, i, recipe, row, text);
            --rack->running;
            --p->_rack_running;
            if (rack->window)
                rack->window->set_state(i, text);
            if (rack->running > 0)
                return;
            const RackTally tally = rack_tally(rack->ends, rack->started);
            const QString summary = rack_summary(tally.done, tally.started);
            app->log(summary, tally.done == tally.started ? LogLevel::Success : LogLevel::Warning);
            if (rack->recipe)
                p->write_rack_report(rack);
            if (rack->window) {
                rack->window->set_status(summary);
                rack->window->set_running(false, tally.any_to_retry, tally.done > 0);
            }
            // What the run changed (the launcher, the owner) shows in the rows.
            for (int r = 0; r < rack->started.size(); ++r)
                if (rack->started[r])
                    p->show_rack_phone(rack, r, false, true);
        });
    }

private:
    void state(const QString& text)
    {
        post_to_window(m, rack, [i = index, text](RackWindow* w) { w->set_state(i, text); });
    }

    SetupPage& page;
    PageContext& m;
    std::shared_ptr<RackRun> rack;
    int index;
    Phone phone;
    const InstallWizardPlan& plan;
    std::shared_ptr<void> claim; // this run's hold on the phone
    std::optional<PickedRecipe> recipe = rack->recipe;
    std::optional<RecipeReportRow> recipe_row; // set by the recipe's run, before the row ends
    std::atomic<bool> ended{false};
    std::atomic<bool> error_logged{false};
};

void SetupPage::_build_rack_entry(QWidget* right)
{
    rack_button = m.kit->_action_btn(right, QStringLiteral("Provision several phones..."), [this] { open_rack(); });
    rack_button->setObjectName(QStringLiteral("rack_button"));
    right->layout()->addWidget(rack_button);
    rack_button->hide();
}

void SetupPage::show_rack_entry(bool shown)
{
    if (rack_button)
        rack_button->setVisible(shown);
}

void SetupPage::open_rack()
{
    if (_rack && !_wizard) { // open already, or kept while its phones work: the same window, rows as they are
        _wizard_open = true;
        _rack->show();
        _rack->raise();
        _rack->activateWindow();
        return;
    }
    if (_wizard_open)
        return;
    if (_rack_running > 0) {
        m.log(QStringLiteral("Several phones are still being provisioned"), LogLevel::Warning);
        return;
    }
    const QStringList serials = m.device->ready_phones();
    if (serials.size() < 2)
        return;
    for (const QString& serial : serials) {
        if (m.sessions->provisioning(serial)) {
            m.log(PhoneSession::provisioning_refusal(serial), LogLevel::Error);
            return;
        }
    }
    _wizard_open = true;
    auto rack = std::make_shared<RackRun>();
    rack->serials = serials;
    const QList<ListedEntry> listed = m.device->listed.get();
    QStringList ports;
    for (const QString& serial : serials) {
        ListedEntry entry(serial, QStringLiteral("device"));
        for (const ListedEntry& e : listed)
            if (e.serial == serial)
                entry = e;
        rack->entries << entry;
        ports << port_label(entry);
    }
    rack->facts.resize(serials.size());
    rack->ends.fill(RackEnd::None, serials.size());
    rack->started.fill(false, serials.size());
    rack->install_slots = std::make_shared<InstallSlots>(m.timings.install_slots);

    auto* w = new RackWindow(m.root, serials, ports);
    w->setAttribute(Qt::WA_DeleteOnClose);
    rack->window = w;
    _rack = w;
    auto versions = [this, w] {
        QComboBox* menu = w->super_admin() ? sa_version_menu : normal_version_menu;
        QStringList entries;
        for (int i = 0; i < menu->count(); ++i)
            entries << menu->itemText(i);
        w->set_versions(entries, menu->currentText());
    };
    auto retick = [rack] {
        RackWindow* win = rack->window;
        if (!win)
            return;
        QList<bool> ticks;
        for (const std::optional<RackPhoneFacts>& f : std::as_const(rack->facts))
            ticks << (f && rack_ticked(*f, win->super_admin()));
        win->tick(ticks);
    };
    versions();
    w->on_mode_changed = [versions, retick] {
        versions();
        retick();
    };
    w->on_tick_changed = [rack](int row) { show_tick_warning(*rack, row); };
    w->on_close = [this] { _wizard_open = false; };
    w->may_close = [this, rack] { return may_close_rack(rack); };
    w->on_start = [this, rack] {
        const QList<int> rows = rack->window->ticked_rows();
        if (rows.isEmpty()) {
            rack->window->set_status(QStringLiteral("Tick at least one phone"));
            return;
        }
        start_rack(rack, rows);
    };
    w->on_retry = [this, rack] {
        QList<int> rows;
        for (int r = 0; r < rack->ends.size(); ++r)
            if (rack_retry_wanted(rack->ends[r]))
                rows << r;
        if (!rows.isEmpty())
            start_rack(rack, rows);
    };
    w->on_reboot = [this, rack] { reboot_rack(rack); };
    w->set_recipes(recipe_files(recipes_dir()));
    w->on_capture = [this, w] { start_recipe_capture(w); };
    w->on_export = [this, rack] { export_rack_report(rack); };
    w->on_identify = [this, rack](int row) {
        m.device->identify_phone(row_phone(m, *rack, row));
        if (rack->window)
            rack->window->blink_row(row);
    };
    w->move(m.root->x() + m.root->width() / 2 - w->width() / 2, m.root->y() + m.root->height() / 2 - w->height() / 2);
    // Not modal: the main window's log stays reachable while the phones work.
    w->setWindowModality(Qt::NonModal);
    w->show();
    for (int i = 0; i < serials.size(); ++i)
        show_rack_phone(rack, i);
}

// What the window lists of one phone: what its session read (once per session; again after a run
// changed the phone). A row whose phone is no longer listed shows nothing read.
void SetupPage::show_rack_phone(const std::shared_ptr<RackRun>& rack, int row, bool tick, bool again)
{
    const Phone phone = row_phone(m, *rack, row);
    m.device->read_rack_facts(m.sessions->find(phone.serial()), again, [rack, row, tick](const RackPhoneFacts& f) {
        rack->facts[row] = f;
        RackWindow* w = rack->window;
        if (!w)
            return;
        w->set_facts(row, f);
        if (tick)
            w->rows[row].tick->setChecked(rack_ticked(f, w->super_admin()));
        show_tick_warning(*rack, row);
    });
}

void SetupPage::start_rack(const std::shared_ptr<RackRun>& rack, const QList<int>& rows)
{
    RackWindow* w = rack->window;
    if (!w)
        return;
    const bool super_admin = w->super_admin();
    const InstallWizardPlan& plan = plan_for(super_admin);
    const QString version = version_from_menu(w->version_entry());
    const ApkSource src = launcher_apk_source(super_admin, version);
    const QString local_path = QDir(m.base_dir).filePath(src.file_name);
    // A recipe that cannot be read stops the Start before any phone is touched.
    rack->recipe.reset();
    if (const QString path = w->recipe_path(); !path.isEmpty()) {
        QString error;
        rack->recipe = pick_recipe(path, &error);
        if (!rack->recipe) {
            m.log(error, LogLevel::Error);
            w->set_status(error);
            return;
        }
    }
    rack->report_rows.clear();
    // Each phone is held from here: one that leaves stops only its own row, and no other run
    // starts on it until its row has ended.
    struct Held {
        int row;
        Phone phone;
        std::shared_ptr<void> claim;
    };
    QList<Held> phones;
    for (int r : rows) {
        const Phone phone = row_phone(m, *rack, r);
        std::shared_ptr<void> claim = m.sessions->claim(phone.serial());
        if (!claim) {
            const QString line = PhoneSession::provisioning_refusal(rack->serials[r]);
            m.log(line, LogLevel::Error);
            w->set_state(r, line);
            continue;
        }
        rack->started[r] = true;
        rack->ends[r] = RackEnd::None;
        w->set_state(r, QStringLiteral("Waiting"));
        phones.append({r, phone, std::move(claim)});
    }
    if (phones.isEmpty())
        return;
    rack->stop = std::make_shared<std::atomic<bool>>(false);
    rack->running += int(phones.size());
    _rack_running += int(phones.size());
    w->set_running(true);
    m.log(rack_start_line(int(phones.size()), super_admin));
    m.run_task([this, rack, phones = std::move(phones), stop = rack->stop, &plan, version, src, local_path]() mutable {
        auto computer = std::make_shared<ComputerReport>(m, rack);
        InstallWizardRun prepare(m, computer, plan, Phone(), version, src.url, local_path);
        prepare.stop_on(stop);
        const bool ready = prepare.run_computer_steps();
        for (Held& held : phones) {
            auto report = std::make_shared<RackRowReport>(*this, m, rack, held.row, held.phone, plan, std::move(held.claim));
            if (!ready) {
                if (computer->stopped_at.isEmpty())
                    report->end(RackEnd::Failed, computer->reason);
                else
                    report->end(RackEnd::Stopped, computer->stopped_at);
                continue;
            }
            InstallWizardRun run(m, report, plan, held.phone, version, src.url, local_path);
            run.stop_on(stop);
            m.run_task([run, report]() mutable {
                try {
                    run.run_phone_steps();
                } catch (const std::exception& e) {
                    report->end(RackEnd::Failed, error_text(e));
                }
                // A walk always ends its row; this only guards against one that did not.
                report->end(RackEnd::Failed, QStringLiteral("stopped"));
            });
        }
    });
}

// Asked once for all of them; then on worker tasks, one per phone, so that a phone that does not
// answer holds no other.
void SetupPage::reboot_rack(const std::shared_ptr<RackRun>& rack)
{
    const qsizetype n = rack->ends.count(RackEnd::Done);
    if (n == 0 || !m.dialogs->ask_yes_no(rack->window, QStringLiteral("Confirm"),
                                         n == 1 ? QStringLiteral("Reboot 1 phone?") : QStringLiteral("Reboot %1 phones?").arg(n)))
        return;
    for (int r = 0; r < rack->ends.size(); ++r) {
        if (rack->ends[r] != RackEnd::Done)
            continue;
        const Phone phone = row_phone(m, *rack, r);
        m.run_task([this, rack, r, phone] {
            const QString failure = send_reboot(phone, phone.serial() + QStringLiteral(": "));
            if (failure.isEmpty())
                return;
            const QString text = QStringLiteral("Reboot failed: %1").arg(failure);
            post_to_window(m, rack, [r, text](RackWindow* w) { w->set_state(r, text); });
        });
    }
    if (rack->window)
        rack->window->reboot_button->setEnabled(false);
}

// Closing while phones still work asks first. Kept, the window is only hidden: the runs go on and
// "Provision several phones..." shows it again with its rows. Stopped, it stays to show where each
// phone stopped. Cancel leaves it as it is.
bool SetupPage::may_close_rack(const std::shared_ptr<RackRun>& rack)
{
    RackWindow* w = rack->window;
    if (rack->running == 0 || rack->stop->load())
        return true;
    const QString answer = m.dialogs->ask_buttons(w, QStringLiteral("Confirm"), QStringLiteral("Phones are still being provisioned."),
                                                  {QStringLiteral("Stop them"), QStringLiteral("Keep them running")});
    if (answer == QLatin1String("Stop them")) {
        rack->stop->store(true);
        m.log(QStringLiteral("Stopping the provisioning of %1 phone(s) after the command under way").arg(rack->running), LogLevel::Warning);
    } else if (answer == QLatin1String("Keep them running")) {
        _wizard_open = false;
        if (w)
            w->hide();
    }
    return false;
}

// A phone whose provisioning ended before the recipe still has its row: its ending is the result.
void SetupPage::add_rack_report_row(const std::shared_ptr<RackRun>& rack, int row,
                                    const std::optional<PickedRecipe>& recipe,
                                    const std::optional<RecipeReportRow>& recipe_row, const QString& end_text)
{
    RecipeReportRow r;
    if (recipe_row) {
        r = *recipe_row;
    } else {
        r.when = QDateTime::currentDateTime();
        r.serial = rack->serials.value(row);
        r.recipe_name = recipe->recipe.name;
        r.recipe_fingerprint = recipe->fingerprint;
        r.mode = recipe_mode_text(recipe->recipe);
        r.result = end_text;
    }
    if (const std::optional<RackPhoneFacts>& f = rack->facts.value(row)) {
        if (r.model.isEmpty())
            r.model = f->model;
        if (r.android.isEmpty())
            r.android = f->release;
    }
    if (rack->window)
        r.usb_port = rack->window->rows.value(row).port;
    rack->report_rows << r;
}

void SetupPage::write_rack_report(const std::shared_ptr<RackRun>& rack)
{
    if (rack->report_rows.isEmpty())
        return;
    // The save flushes the file to disk, which can take a tenth of a second: not on the UI thread.
    m.run_task([this, rack, rows = rack->report_rows, folder = reports_dir()] {
        QDir().mkpath(folder);
        const QString file = new_recipe_report_path(folder, rows.first().when);
        const QString failure = save_recipe_report(file, rows);
        if (failure.isEmpty())
            m.log(QStringLiteral("Recipe report saved: %1").arg(QDir::toNativeSeparators(file)));
        else
            m.log(QStringLiteral("Recipe report not saved: %1").arg(failure), LogLevel::Error);
        m.post([rack] {
            if (rack->window)
                rack->window->export_button->setEnabled(true);
        });
    });
}

void SetupPage::export_rack_report(const std::shared_ptr<RackRun>& rack)
{
    if (rack->report_rows.isEmpty())
        return;
    const QString path = m.dialogs->save_file(rack->window, QStringLiteral("Export report"),
                                              QDir(reports_dir()).filePath(recipe_report_file_name(rack->report_rows.first().when)),
                                              QStringLiteral("CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    const QString failure = save_recipe_report(path, rack->report_rows);
    if (failure.isEmpty())
        m.log(QStringLiteral("Recipe report exported: %1").arg(QDir::toNativeSeparators(path)), LogLevel::Success);
    else
        m.dialogs->error(rack->window, QStringLiteral("Export report"), QStringLiteral("Not saved: %1").arg(failure));
}
