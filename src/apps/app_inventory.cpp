// Loading the app list, the search, the selection and the batch actions.
#include "ui/page_context.h"
#include "ui/operation_start.h"
#include "ui/widget_kit.h"
#include "bridge/refusal_advice.h"
#include "operations/app_listing.h"
#include "apps/app_table_model.h"
#include "apps/apps_page.h"
#include "apps/batch_action.h"
#include "bridge/bridge.h"
#include "bridge/failure_log.h"
#include "bridge/judged_command.h"
#include "bridge/package_answers.h"
#include "bridge/package_name.h"
#include "bridge/launcher_app.h"
#include "device/device_tracker.h"

#include <QComboBox>
#include <QMainWindow>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>

#include <algorithm>

namespace {
QSet<QString> as_set(const QStringList& ids)
{
    return QSet<QString>(ids.begin(), ids.end());
}
} // namespace

namespace {
// A list command whose answer is no list: the load keeps what it had.
class ListFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QString listed_text(Bridge& bridge, const Phone& phone, const QStringList& args, int timeout_s = 60)
{
    const ProcessResult r = bridge.run_adb(phone, args, timeout_s);
    if (!list_answer_ok(r.exit_code, r.combined()))
        throw ListFailed(refusal_reason(r).toStdString());
    if (r.stdout_text.trimmed().isEmpty() && !app_list_may_be_empty(args))
        throw ListFailed(refusal_reason(r).toStdString());
    return r.stdout_text;
}
} // namespace

void AppsPage::load_apps()
{
    const QString filter = app_filter->currentText();
    m.start->on_phone([this, filter](const Phone& phone) { _load_apps_task(phone, filter); }, {}, NoPhone::InfoBox);
}

// Every list must be a list: with a failed "-d" or "-s" list Settings would show as a user app
// and nothing as disabled, and a failed filter list would empty the table. The previous list and
// table stay as they were then.
void AppsPage::_load_apps_task(const Phone& phone, const QString& filter)
{
    m.log(QStringLiteral("Loading apps..."));
    try {
        const QString listed = listed_text(*m.bridge, phone, app_list_command(filter));
        const QStringList packages = app_list_is_activities(filter) ? activity_packages(listed) : package_lines(listed);
        const QSet<QString> disabled = as_set(package_lines(listed_text(*m.bridge, phone, {"shell", "pm", "list", "packages", "-d"})));
        const QSet<QString> system = as_set(package_lines(listed_text(*m.bridge, phone, {"shell", "pm", "list", "packages", "-s"})));
        QMap<QString, QString> labels;
        try {
            labels = launcher_labels(listed_text(*m.bridge, phone, launcher_query_command(), 30));
        } catch (const PhoneGone&) {
            throw;
        } catch (const std::exception&) {
            // Without labels every name is made from its package id.
        }
        // A load that ends after another phone was taken up is kept with its phone, not shown.
        const PhoneSessions::Session session = m.device->session_of(phone);
        if (session)
            session->installed_apps.set(build_app_records(packages, disabled, system, labels));
        if (!session || !m.device->is_current(phone))
            return;
        m.post([this] { update_app_list(); });
        m.log(QStringLiteral("Found %1 apps").arg(packages.size()), LogLevel::Success);
    } catch (const std::exception& e) {
        log_failure(m.services->log, QStringLiteral("Failed to load apps: "), e);
    }
}

void AppsPage::clear_app_list()
{
    if (const PhoneSessions::Session phone = m.session())
        phone->installed_apps.set({});
    app_model->set_records({});
    update_app_list();
}

void AppsPage::update_app_list()
{
    app_tree->clearSelection();
    // Without a phone the table keeps the list of the phone that left (a replug shows it again).
    if (const PhoneSessions::Session phone = m.session())
        app_model->set_records(phone->installed_apps.get());
    app_proxy->set_search(search_var->text());
    set_value_text(app_count_label, QStringLiteral("%1 apps").arg(app_proxy->rowCount()));
    fetch_icons_background();
}

void AppsPage::filter_app_list()
{
    update_app_list();
}

void AppsPage::select_all_apps()
{
    app_tree->selectAll();
}

void AppsPage::deselect_all_apps()
{
    app_tree->clearSelection();
}

QStringList AppsPage::get_selected_packages() const
{
    QModelIndexList rows = app_tree->selectionModel()->selectedRows(2);
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList packages;
    for (const QModelIndex& cell : rows)
        packages << cell.data().toString();
    return packages;
}

void AppsPage::batch_app_action(BatchAction action)
{
    const QStringList packages = get_selected_packages();
    m.start->prepared_on_phone([this, action, packages]() -> PhoneTask {
        if (packages.isEmpty()) {
            m.dialogs->info(m.root, QStringLiteral("Info"), QStringLiteral("No apps selected"));
            return {};
        }
        const QString question = QStringLiteral("%1 %2 app(s)?").arg(batch_action_word(action)).arg(packages.size());
        if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Confirm"), question))
            return {};
        return [this, action, packages](const Phone& phone) { _batch_task(phone, action, packages); };
    });
}

// A phone that leaves mid-batch ends it: the rest counts as failed and no reload follows (the
// list of the phone that left stays on screen).
void AppsPage::_batch_task(const Phone& phone, BatchAction action, const QStringList& packages)
{
    for (const QString& package : packages) {
        if (phone.stopped())
            break;
        // The id goes into the phone's shell: only real package ids get there.
        if (!is_valid_package_name(package)) {
            m.log(QStringLiteral("Failed %1: not a package name").arg(package), LogLevel::Error);
            continue;
        }
        run_judged(*m.bridge, phone, {batch_command(action, package),
                              [action, package](const ProcessResult& r) { return batch_succeeded(action, package, r); },
                              batch_done_line(action, package), QStringLiteral("Failed %1: ").arg(package)});
    }
    if (phone.stopped())
        return;
    if (packages.contains(QString::fromLatin1(PACKAGE_NAME)))
        m.device->refresh_after_launcher_change(phone);
    m.post([this] { load_apps(); });
}
