// Loading the app list, the search, the selection and the batch actions.
#include "app/brenvo_manager.h"
#include "app/widget_kit.h"
#include "bridge/refusal_advice.h"
#include "apps/app_listing.h"
#include "apps/app_table_model.h"
#include "apps/apps_page.h"
#include "apps/batch_action.h"
#include "bridge/bridge.h"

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

void AppsPage::load_apps()
{
    if (!m.device_connected) {
        m.dialogs->info(m.root, QStringLiteral("Info"), QStringLiteral("No device connected"));
        return;
    }
    const QString filter = app_filter->currentText();
    m.run_task([this, filter] { _load_apps_task(filter); });
}

void AppsPage::_load_apps_task(const QString& filter)
{
    m.log(QStringLiteral("Loading apps..."));
    try {
        const QString listed = m.bridge->run_adb(app_list_command(filter)).stdout_text;
        const QStringList packages = app_list_is_activities(filter) ? activity_packages(listed) : package_lines(listed);
        const QSet<QString> disabled = as_set(package_lines(m.bridge->run_adb({"shell", "pm", "list", "packages", "-d"}).stdout_text));
        const QSet<QString> system = as_set(package_lines(m.bridge->run_adb({"shell", "pm", "list", "packages", "-s"}).stdout_text));
        QMap<QString, QString> labels;
        try {
            labels = launcher_labels(m.bridge->run_adb(launcher_query_command(), 30).stdout_text);
        } catch (const std::exception&) {
            // Without labels every name is made from its package id.
        }
        m.installed_apps.set(build_app_records(packages, disabled, system, labels));
        m.post([this] { update_app_list(); });
        m.log(QStringLiteral("Found %1 apps").arg(packages.size()), LogLevel::Success);
    } catch (const std::exception& e) {
        m.log(QStringLiteral("Failed to load apps: %1").arg(error_text(e)), LogLevel::Error);
    }
}

void AppsPage::update_app_list()
{
    app_tree->clearSelection();
    app_model->set_records(m.installed_apps.get());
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

void AppsPage::batch_app_action(const QString& action)
{
    const QStringList packages = get_selected_packages();
    if (packages.isEmpty()) {
        m.dialogs->info(m.root, QStringLiteral("Info"), QStringLiteral("No apps selected"));
        return;
    }
    const QString question = QStringLiteral("%1 %2 app(s)?").arg(batch_action_word(action)).arg(packages.size());
    if (!m.dialogs->ask_yes_no(m.root, QStringLiteral("Confirm"), question))
        return;
    m.run_task([this, action, packages] { _batch_task(action, packages); });
}

void AppsPage::_batch_task(const QString& action, const QStringList& packages)
{
    for (const QString& package : packages) {
        try {
            const ProcessResult r = m.bridge->run_adb(batch_command(action, package));
            if (batch_succeeded(action, r.combined()))
                m.log(batch_done_line(action, package), LogLevel::Success);
            else
                m.log(QStringLiteral("Failed %1: %2").arg(package, explained_refusal(r.combined(), first_answer_line(r.combined()))), LogLevel::Error);
        } catch (const std::exception& e) {
            m.log(QStringLiteral("Failed %1: %2").arg(package, error_text(e)), LogLevel::Error);
        }
    }
    m.post([this] { load_apps(); });
}
