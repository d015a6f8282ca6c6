#pragma once
#include "setup/step_state.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

// The install wizard's window: six step rows, a status line, an indeterminate bar and two buttons.
// It only shows what the worker posts to it; closing it stops the worker only when asked to.
class WizardWindow : public QDialog {
    Q_OBJECT
public:
    struct Row {
        QLabel* mark = nullptr;
        QLabel* text = nullptr;
        QLabel* word = nullptr;
    };

    WizardWindow(QWidget* parent, const QString& title, const QString& heading, const QStringList& steps);

    // Row `index` (from 0) in `state`, showing `text` (empty: the state's own word).
    void set_row(int index, StepState state, const QString& text = QString());
    void set_status(const QString& text);
    void start_progress();
    void stop_progress();
    void enable_reboot();
    // The two buttons come from the shared widget kit; placed in one row, the reboot button
    // filling it. The reboot button starts disabled.
    void add_buttons(QPushButton* reboot, QPushButton* close);

    QList<Row> rows;
    QLabel* status_label = nullptr;
    QProgressBar* progress = nullptr;
    QPushButton* reboot_button = nullptr;
    QPushButton* close_button = nullptr;

    // Asked first for the close box, the "Close" button and Esc alike; false keeps the window.
    std::function<bool()> may_close;
    // Called for the close box and the "Close" button alike, once the window closes.
    std::function<void()> on_close;
    std::function<void()> on_reboot;

    static QString mark_for(StepState state);

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
};
