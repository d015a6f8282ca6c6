#pragma once
#include "setup/recipe_capture.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class Dialogs;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The editor a capture opens: every entry read from the phone with a check box (ticked), the
// fields the phone could not report shown "not read" for the technician to set, and Save As...
// into the recipes folder. It only shows and collects; the reading was done before.
class RecipeEditor : public QDialog {
    Q_OBJECT
public:
    RecipeEditor(QWidget* parent, const RecipeCapture& capture, const QString& serial, Dialogs& dialogs,
                 const QString& recipes_dir);

    // The recipe as the window now holds it (unticked entries left out).
    Recipe recipe() const;
    // Asks where to save (starting in the recipes folder, named after the recipe) and saves;
    // the outcome goes to the status line. False when nothing was saved.
    bool save_as();

    QLineEdit* name_edit = nullptr;
    QComboBox* mode_menu = nullptr;
    QLineEdit* version_edit = nullptr;
    QListWidget* app_list = nullptr; // checkable: "{name} ({package}): disable" / ": uninstall"
    // Home, Overlay, Battery, Alarm, Accessibility, Auto Start.
    QList<QCheckBox*> grant_boxes;
    // Settings app, stock launchers, status bar, safe mode, factory reset, add user, install apps:
    // "Yes", "No", or "not read" / "Leave as it is" (not applied).
    QList<QComboBox*> lockdown_menus;
    QCheckBox* reboot_box = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* save_button = nullptr;
    QPushButton* close_button = nullptr;

    // A recipe was saved at this path.
    std::function<void(const QString& path)> on_saved;

private:
    Dialogs& dialogs_;
    QString recipes_dir_;
    QJsonObject kept_;
};
