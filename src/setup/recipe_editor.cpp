/*
 * Builds a dialog from a finished capture and turns its widgets back into a Recipe when the user
 * saves. The constructor fills the widgets once; after that they hold the only state, and recipe()
 * reads them afresh at each call. Grants and lock-down switches are matched to recipe fields by
 * position, so the tables in the constructor and those in recipe() must keep the same order.
 * save_as() checks mode and name, collects the recipe, asks for a path and reports the outcome in
 * the status label.
 */
#include "setup/recipe_editor.h"
#include "ui/dialogs.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString NOT_READ = QStringLiteral("not read");

// Data slots on each app row. recipe() takes the package and its list from these, not from the
// visible text, so the wording of a row can change freely.
enum AppRole { PackageRole = Qt::UserRole, UninstallRole };

// The entry order is a contract with switch_value: 0 is Yes, 1 is No, 2 is no value. Only the
// wording of the third entry depends on whether the phone gave a value.
QComboBox* switch_menu(QWidget* parent, const QString& name, const std::optional<bool>& value)
{
    auto* menu = new QComboBox(parent);
    menu->setAccessibleName(name);
    menu->addItems({QStringLiteral("Yes"), QStringLiteral("No"), value ? QStringLiteral("Leave as it is") : NOT_READ});
    menu->setCurrentIndex(value ? (*value ? 0 : 1) : 2);
    return menu;
}

// The reverse of switch_menu. Index 2, and also -1 for no selection, gives an empty optional,
// which means the switch is not part of the recipe.
std::optional<bool> switch_value(const QComboBox* menu)
{
    if (menu->currentIndex() == 0)
        return true;
    if (menu->currentIndex() == 1)
        return false;
    return std::nullopt;
}
} // namespace

// `capture` is needed only while this runs, since its values are copied into widgets. `kept_` has
// no widget and is carried along so recipe() can put it back. `dialogs` is held by reference and
// must outlive the editor.
RecipeEditor::RecipeEditor(QWidget* parent, const RecipeCapture& capture, const QString& serial, Dialogs& dialogs,
                           const QString& recipes_dir)
    : QDialog(parent), dialogs_(dialogs), recipes_dir_(recipes_dir), kept_(capture.recipe.kept)
{
    setObjectName(QStringLiteral("recipe_editor"));
    setWindowTitle(QStringLiteral("Capture recipe from %1 (%2)...").arg(capture.model.isEmpty() ? serial : capture.model, serial));
    resize(640, 640);
    const Recipe& r = capture.recipe;
    auto unread = [&](CaptureField f) { return capture.not_read.contains(f); };

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 20, 20, 20);
    lay->setSpacing(10);

    auto* form = new QFormLayout();
    name_edit = new QLineEdit(r.name, this);
    name_edit->setAccessibleName(QStringLiteral("Recipe name"));
    form->addRow(QStringLiteral("&Name:"), name_edit);
    mode_menu = new QComboBox(this);
    mode_menu->setAccessibleName(QStringLiteral("Mode"));
    // This entry carries no data, unlike the two real modes. save_as() recognises an unchosen mode
    // by that empty data, and as the first entry added it is the one selected.
    if (unread(CaptureField::Mode))
        mode_menu->addItem(NOT_READ);
    mode_menu->addItem(QStringLiteral("Super Admin"), QStringLiteral("superadmin"));
    mode_menu->addItem(QStringLiteral("Normal"), QStringLiteral("normal"));
    // The indexes 0 and 1 hold only without the "not read" entry; with it, Super Admin would be 1
    // and Normal 2.
    if (!unread(CaptureField::Mode))
        mode_menu->setCurrentIndex(r.super_admin() ? 0 : 1);
    form->addRow(QStringLiteral("&Mode:"), mode_menu);
    // An unread version leaves the field empty with "not read" as its placeholder. Because a
    // placeholder is not text, recipe() sees an empty field and writes "Latest".
    version_edit = new QLineEdit(unread(CaptureField::Version) ? QString() : r.launcher_version, this);
    version_edit->setAccessibleName(QStringLiteral("Launcher version"));
    version_edit->setAccessibleDescription(QStringLiteral("A version, or Latest"));
    if (unread(CaptureField::Version))
        version_edit->setPlaceholderText(NOT_READ);
    form->addRow(QStringLiteral("Launcher &version:"), version_edit);
    lay->addLayout(form);

    auto* apps_box = new QGroupBox(QStringLiteral("Apps"), this);
    auto* apps_lay = new QVBoxLayout(apps_box);
    app_list = new QListWidget(apps_box);
    app_list->setObjectName(QStringLiteral("recipe_apps"));
    app_list->setAccessibleName(QStringLiteral("Apps"));
    // Passing `app_list` as the parent also appends the row. The flag makes it tickable, and the
    // tick decides whether recipe() keeps it.
    auto add_app = [&](const QString& package, bool uninstall) {
        auto* item = new QListWidgetItem(QStringLiteral("%1 (%2): %3")
                                             .arg(capture.app_names.value(package, package), package,
                                                  uninstall ? QStringLiteral("uninstall") : QStringLiteral("disable")),
                                         app_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        item->setData(PackageRole, package);
        item->setData(UninstallRole, uninstall);
    };
    for (const QString& p : r.disable)
        add_app(p, false);
    for (const QString& p : r.uninstall)
        add_app(p, true);
    apps_lay->addWidget(app_list);
    if (unread(CaptureField::Apps))
        apps_lay->addWidget(make_label(apps_box, QStringLiteral("Apps: ") + NOT_READ, 10, false, TEXT_SECONDARY));
    // Stretch 1 gives the app list the spare height when the window grows; the other sections keep
    // their natural size.
    lay->addWidget(apps_box, 1);

    auto* grants_box = new QGroupBox(QStringLiteral("Permissions"), this);
    auto* grants_lay = new QVBoxLayout(grants_box);
    // The row order here becomes the order of `grant_boxes`, and recipe() writes box i into its
    // own grant i. A new grant has to be added at the same position in both tables.
    const struct {
        const char* label;
        CaptureField field;
        bool value;
    } grants[] = {{"Set as Default Home", CaptureField::Home, r.grants.home},
                  {"Overlay", CaptureField::Overlay, r.grants.overlay},
                  {"Disable Battery Optimization", CaptureField::Battery, r.grants.battery},
                  {"Alarm", CaptureField::Alarm, r.grants.alarm},
                  {"Accessibility Service", CaptureField::Accessibility, r.grants.accessibility},
                  {"Auto Start", CaptureField::AutoStart, r.grants.autostart}};
    for (const auto& g : grants) {
        QString text = QString::fromLatin1(g.label);
        if (unread(g.field))
            text += QStringLiteral(" (%1)").arg(NOT_READ);
        auto* box = new QCheckBox(text, grants_box);
        box->setChecked(g.value);
        grants_lay->addWidget(box);
        grant_boxes << box;
    }
    lay->addWidget(grants_box);

    auto* lock_box = new QGroupBox(QStringLiteral("Lock-down"), this);
    auto* lock_form = new QFormLayout(lock_box);
    const RecipeLockdown& l = r.lockdown;
    // Pointers to the optionals, so that a missing value reaches switch_menu as missing and not as
    // No. The order becomes that of `lockdown_menus` and must match the table in recipe().
    const std::pair<const char*, const std::optional<bool>*> locks[] = {
        {"Settings app disabled", &l.settings_app_disabled}, {"Stock launchers disabled", &l.stock_launchers_disabled},
        {"Status bar hidden", &l.status_bar_hidden},         {"Safe mode blocked", &l.safe_mode_blocked},
        {"Factory reset blocked", &l.no_factory_reset},      {"Adding users blocked", &l.no_add_user},
        {"Installing apps blocked", &l.no_install_apps}};
    for (const auto& [label, value] : locks) {
        QComboBox* menu = switch_menu(lock_box, QString::fromLatin1(label), *value);
        auto* caption = new QLabel(QString::fromLatin1(label) + QLatin1Char(':'), lock_box);
        // The buddy ties the caption to its menu for assistive tools, as the caption is a separate
        // label.
        caption->setBuddy(menu);
        lock_form->addRow(caption, menu);
        lockdown_menus << menu;
    }
    lay->addWidget(lock_box);

    reboot_box = new QCheckBox(QStringLiteral("Reboot at the end"), this);
    reboot_box->setChecked(r.reboot);
    lay->addWidget(reboot_box);

    status_label = make_label(this, QString(), 10, false, TEXT_SECONDARY);
    status_label->setObjectName(QStringLiteral("recipe_editor_status"));
    status_label->setWordWrap(true);
    name_value_label(status_label, QStringLiteral("Recipe status"));
    lay->addWidget(status_label);

    auto* buttons = new QHBoxLayout();
    save_button = new QPushButton(QStringLiteral("Save As..."), this);
    save_button->setObjectName(QStringLiteral("recipe_save_as"));
    close_button = new QPushButton(QStringLiteral("Close"), this);
    buttons->addWidget(save_button);
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    lay->addLayout(buttons);
    connect(save_button, &QPushButton::clicked, this, [this] { save_as(); });
    connect(close_button, &QPushButton::clicked, this, [this] { close(); });
}

// Builds a new Recipe from the widgets without checking it, so it can be called at any time. An
// unread mode or an empty name is stopped in save_as(), not here.
Recipe RecipeEditor::recipe() const
{
    Recipe r;
    r.kept = kept_;
    r.name = name_edit->text().trimmed();
    // Empty while "not read" is selected; the recipe then keeps the mode a new Recipe starts with.
    const QString mode = mode_menu->currentData().toString();
    if (!mode.isEmpty())
        r.mode = mode;
    const QString version = version_edit->text().trimmed();
    r.launcher_version = version.isEmpty() ? QStringLiteral("Latest") : version;
    // An unticked row is skipped entirely: the app is left as the phone has it, which differs from
    // asking for it to be enabled.
    for (int i = 0; i < app_list->count(); ++i) {
        const QListWidgetItem* item = app_list->item(i);
        if (item->checkState() != Qt::Checked)
            continue;
        (item->data(UninstallRole).toBool() ? r.uninstall : r.disable) << item->data(PackageRole).toString();
    }
    // Position i must be the grant shown by `grant_boxes[i]`, in the order the constructor added
    // them.
    bool* grants[] = {&r.grants.home, &r.grants.overlay, &r.grants.battery, &r.grants.alarm, &r.grants.accessibility, &r.grants.autostart};
    for (int i = 0; i < grant_boxes.size(); ++i)
        *grants[i] = grant_boxes[i]->isChecked();
    // The same pairing by position for the lock-down menus. A menu left at "Leave as it is" or
    // "not read" writes an empty optional.
    std::optional<bool>* locks[] = {&r.lockdown.settings_app_disabled, &r.lockdown.stock_launchers_disabled,
                                    &r.lockdown.status_bar_hidden,     &r.lockdown.safe_mode_blocked,
                                    &r.lockdown.no_factory_reset,      &r.lockdown.no_add_user,
                                    &r.lockdown.no_install_apps};
    for (int i = 0; i < lockdown_menus.size(); ++i)
        *locks[i] = switch_value(lockdown_menus[i]);
    r.reboot = reboot_box->isChecked();
    return r;
}

// Returns false for a missing mode, a missing name, a cancelled dialog and a failed write. All but
// the cancelled dialog also explain themselves in the status label.
bool RecipeEditor::save_as()
{
    // Checked before the name, so with both missing the user is first sent to the mode menu.
    if (mode_menu->currentData().toString().isEmpty()) {
        set_value_text(status_label, QStringLiteral("Choose the mode first: the phone did not tell it"));
        mode_menu->setFocus();
        return false;
    }
    if (name_edit->text().trimmed().isEmpty()) {
        set_value_text(status_label, QStringLiteral("Give the recipe a name first"));
        name_edit->setFocus();
        return false;
    }
    // Collected before the file dialog opens, because the suggested file name comes from the
    // recipe's name.
    const Recipe r = recipe();
    // Creates the folder, parents included, so that the dialog can start there on first use.
    QDir().mkpath(recipes_dir_);
    const QString path = dialogs_.save_file(this, QStringLiteral("Save recipe"), QDir(recipes_dir_).filePath(recipe_file_name(r.name)),
                                            QStringLiteral("Recipes (*.json)"));
    // Cancelling is a choice and not an error, so the status text stays as it was.
    if (path.isEmpty())
        return false;
    const QString error = save_recipe(path, r);
    if (!error.isEmpty()) {
        set_value_text(status_label, QStringLiteral("Not saved: %1").arg(error));
        return false;
    }
    set_value_text(status_label, QStringLiteral("Saved %1").arg(QDir::toNativeSeparators(path)));
    // The callback is optional and runs only after a successful write, with the path the user
    // chose.
    if (on_saved)
        on_saved(path);
    return true;
}
