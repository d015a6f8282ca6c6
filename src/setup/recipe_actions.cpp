// The kiosk recipe on the Setup page: capturing the phone shown into a recipe, and applying a
// saved recipe to it with a report of what it got.
#include "ui/page_context.h"
#include "ui/dialogs.h"
#include "ui/operation_start.h"
#include "ui/widget_kit.h"
#include "bridge/bridge.h"
#include "setup/recipe_capture.h"
#include "setup/recipe_editor.h"
#include "setup/recipe_phone.h"
#include "setup/rack_window.h"
#include "setup/setup_page.h"

#include <QDir>
#include <QMainWindow>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>

// `right` must already have its layout, since the finished row is added to it at the end. The
// object names let the buttons be found from outside the class.
void SetupPage::_build_recipe_entry(QWidget* right)
{
    auto* row = new QWidget(right);
    auto* lay = new QHBoxLayout(row);
    lay->setContentsMargins(0, 0, 0, 0);
    capture_recipe_button = m.kit->_action_btn(row, QStringLiteral("Capture recipe..."), [this] { start_recipe_capture(m.root); });
    capture_recipe_button->setObjectName(QStringLiteral("capture_recipe_button"));
    capture_recipe_button->setAccessibleDescription(
        QStringLiteral("Reads this phone's apps, grants and lock-down into a recipe to save"));
    apply_recipe_button = m.kit->_action_btn(row, QStringLiteral("Apply recipe..."), [this] { apply_recipe_to_current(); });
    apply_recipe_button->setObjectName(QStringLiteral("apply_recipe_button"));
    apply_recipe_button->setAccessibleDescription(QStringLiteral("Applies a saved recipe to this phone"));
    lay->addWidget(capture_recipe_button);
    lay->addWidget(apply_recipe_button);
    lay->addStretch(1);
    right->layout()->addWidget(row);
}

QString SetupPage::recipes_dir() const
{
    return QDir(m.base_dir).filePath(QStringLiteral("recipes"));
}

QString SetupPage::reports_dir() const
{
    return QDir(m.base_dir).filePath(QStringLiteral("reports"));
}

// Reading changes nothing on the phone: a provisioning run on it refuses no capture.
void SetupPage::start_recipe_capture(QWidget* parent)
{
    // The parent may be closed while the phone is being read. QPointer turns null then, where a
    // plain pointer would dangle.
    QPointer<QWidget> over(parent);
    // The outer lambda only logs and hands back the task; the phone is read when that task runs.
    m.start->prepared_with_phone([this, over](const Phone& phone) -> PhoneTask {
        m.log(QStringLiteral("%1: reading the phone into a recipe").arg(phone.serial()));
        return [this, over](const Phone& phone) { read_recipe_from(phone, over); };
    });
}

void SetupPage::read_recipe_from(const Phone& phone, const QPointer<QWidget>& over)
{
    RecipeCapture capture;
    // A failed read ends in the log and opens no editor, so the operator never gets a half-read
    // capture to save.
    try {
        capture = capture_recipe(bridge_phone_call(*m.bridge, phone));
    } catch (const std::exception& e) {
        m.log(QStringLiteral("%1: Capture failed: %2").arg(phone.serial(), error_text(e)), LogLevel::Error);
        return;
    }
    // The editor is a widget, so it is built inside the posted call and not here. What it needs is
    // captured by value, because this function may have returned by then.
    m.post([this, phone, over, capture] {
        // Falls back to the main window when the widget that asked for the capture is gone.
        auto* editor = new RecipeEditor(over ? over.data() : static_cast<QWidget*>(m.root), capture, phone.serial(), *m.dialogs, recipes_dir());
        // The editor deletes itself when closed, so nothing here has to free it.
        editor->setAttribute(Qt::WA_DeleteOnClose);
        editor->setWindowModality(Qt::NonModal);
        editor->on_saved = [this](const QString& path) {
            m.log(QStringLiteral("Recipe saved: %1").arg(QDir::toNativeSeparators(path)), LogLevel::Success);
            // The open rack window gets a fresh listing from the folder, so the recipe just saved
            // can be picked there.
            if (_rack)
                _rack->set_recipes(recipe_files(recipes_dir()));
        };
        _recipe_editor = editor;
        editor->show();
    });
}

void SetupPage::apply_recipe_to_current()
{
    // Unlike a capture, this start is marked as changing, because applying sends commands that
    // alter the phone.
    m.start->prepared_with_phone([this](const Phone& phone) { return recipe_task_for(phone); }, PhoneStart::changing());
}

// The operator's choice of recipe for `phone` and the claim on it; empty when there is nothing
// to run (said).
PhoneTask SetupPage::recipe_task_for(const Phone& phone)
{
    const QStringList files = recipe_files(recipes_dir());
    if (files.isEmpty()) {
        m.dialogs->info(m.root, QStringLiteral("Apply recipe"), QStringLiteral("No recipe saved yet: capture one first"));
        return {};
    }
    ChoiceQuestion q;
    q.title = QStringLiteral("Apply recipe");
    q.prompt = QStringLiteral("Apply which recipe to %1?").arg(phone.serial());
    for (const QString& f : files)
        q.options.append({f, QFileInfo(f).completeBaseName()});
    const QString path = m.dialogs->choose_one(m.root, q);
    // No choice made: the task is dropped without a message.
    if (path.isEmpty())
        return {};
    QString error;
    // The recipe is read after the choice, so a file that is refused shows its reason both in the
    // log and in a dialog.
    const std::optional<PickedRecipe> picked = pick_recipe(path, &error);
    if (!picked) {
        m.log(error, LogLevel::Error);
        m.dialogs->error(m.root, QStringLiteral("Apply recipe"), error);
        return {};
    }
    // A run may have started on the phone while the operator chose.
    std::shared_ptr<void> claim = m.sessions->claim(phone.serial());
    if (!claim) {
        m.start->refused_while_provisioning(phone);
        return {};
    }
    const QString serial = phone.serial();
    m.log(QStringLiteral("%1: applying the recipe %2").arg(serial, picked->recipe.name));
    // `claim` is not used in the body, but capturing it keeps the phone claimed for as long as the
    // task exists; without it the claim would end when this function returns. The recipe is
    // captured as a copy, so saving over its file meanwhile does not alter this run.
    return [this, serial, picked = *picked, claim, reports = reports_dir()](const Phone& phone) {
        RecipeProgress progress;
        // Only the end of a stage is followed here; the other callbacks stay empty, which
        // apply_recipe allows.
        progress.stage_ended = [this, serial](const StageReport& s) {
            m.log(QStringLiteral("%1: %2: %3").arg(serial, s.stage, s.result), s.failed ? LogLevel::Error : LogLevel::Info);
        };
        const RecipeReportRow row = run_recipe_on_phone(*m.bridge, phone, picked, QString(), progress);
        // The level hangs on the exact text: any result other than "Done" is logged as an error.
        m.log(QStringLiteral("%1: %2").arg(serial, row.result),
              row.result == QLatin1String("Done") ? LogLevel::Success : LogLevel::Error);
        // mkpath also succeeds when the folder is already there, so it can run before every
        // report.
        QDir().mkpath(reports);
        const QString file = new_recipe_report_path(reports, row.when);
        // Saved whatever the result says, so a failed recipe leaves a report too.
        const QString failure = save_recipe_report(file, {row});
        if (failure.isEmpty())
            m.log(QStringLiteral("Recipe report saved: %1").arg(QDir::toNativeSeparators(file)));
        else
            m.log(QStringLiteral("Recipe report not saved: %1").arg(failure), LogLevel::Error);
    };
}
