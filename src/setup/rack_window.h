#pragma once
#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
struct RackPhoneFacts;

// The window that provisions several phones at once: one row per ready phone with its facts, a
// tick and its state, one mode and version for the whole rack, and the buttons. It only shows
// what the runs post to it and collects the operator's choices.
class RackWindow : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QString serial; // the phone's name (Phone)
        QString port;   // its port label ("Port 1-1.2", "Wi-Fi", "USB #3"; empty: not known)
        QCheckBox* tick = nullptr; // phone_label: "{model} ({serial}) on {port}"
        QPushButton* identify = nullptr; // "Identify": wakes and vibrates the phone
        QLabel* android = nullptr;
        QLabel* accounts = nullptr;
        QLabel* launcher = nullptr;
        QLabel* eligibility = nullptr;
        QLabel* state = nullptr;
        QLabel* advice = nullptr; // the advice of a refusal, on a line of its own under the state
    };

    // `ports`: the port label of each phone, in the order of `serials`.
    RackWindow(QWidget* parent, const QStringList& serials, const QStringList& ports = {});

    void set_facts(int row, const RackPhoneFacts& facts);
    // The row blinks while its phone shows itself ("Identify").
    void blink_row(int row);
    void set_state(int row, const QString& text);
    // The row as text, its columns apart by tabs and its state whole (the clipboard's copy).
    QString row_text(int row) const;
    // Puts the row of the widget with the keyboard focus on the clipboard (every row when the
    // focus is in none).
    void copy_focused_row() const;
    void set_status(const QString& text);
    // The rows whose phones are eligible for the chosen mode get ticked, the others not.
    void tick(const QList<bool>& ticked);
    // The version menu's entries ("v4.2.0", or "Latest") with `current` selected.
    void set_versions(const QStringList& entries, const QString& current);
    // While phones run, the choices and buttons wait; afterwards retry and reboot are offered
    // as far as there are failed and provisioned phones.
    void set_running(bool running, bool any_failed = false, bool any_done = false);
    // The recipe menu: "No recipe" then the saved recipe files (by their names); the entry chosen
    // stays chosen when it is still there.
    void set_recipes(const QStringList& paths);
    // The recipe file chosen; empty for "No recipe".
    QString recipe_path() const;

    bool super_admin() const;
    QString version_entry() const;
    QList<int> ticked_rows() const;

    QList<Row> rows;
    QRadioButton* super_admin_choice = nullptr;
    QRadioButton* normal_choice = nullptr;
    QComboBox* version_menu = nullptr;
    QLabel* status_label = nullptr;
    QPushButton* start_button = nullptr;
    QPushButton* retry_button = nullptr;
    QPushButton* reboot_button = nullptr;
    QPushButton* close_button = nullptr;
    QComboBox* recipe_menu = nullptr;
    QPushButton* capture_button = nullptr; // "Capture recipe...": from the phone shown
    QPushButton* export_button = nullptr;  // "Export report...": once a recipe run wrote one

    std::function<void()> on_mode_changed;
    // A row's tick was set or cleared (by hand or by the mode's choice).
    std::function<void(int)> on_tick_changed;
    std::function<void()> on_start;
    std::function<void()> on_retry;
    std::function<void()> on_reboot;
    std::function<void()> on_capture;
    std::function<void()> on_export;
    // A row's "Identify" was pressed.
    std::function<void(int)> on_identify;
    // Asked first for the close box, the "Close" button and Esc alike; false keeps the window.
    std::function<bool()> may_close;
    // Called for the close box and the "Close" button alike, once the window closes.
    std::function<void()> on_close;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
};
