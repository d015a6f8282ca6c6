/*
 * Shows an install run as a dialog with one row per step, a status line, a progress bar and two
 * buttons. The constructor builds everything except the buttons, so add_buttons has to run before
 * enable_reboot, which uses the button stored there. The code driving the run then reports through
 * set_row, set_status and the progress calls. Closing by button or Escape ends in closeEvent,
 * where the may_close callback can refuse.
 */
#include "setup/wizard_window.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"
#include "setup/card_bar.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

// Warning and Stopped share a sign, as do Pending and Ready; only the word at the row's end tells
// them apart.
QString WizardWindow::mark_for(StepState state)
{
    switch (state) {
    case StepState::Working:
        return QStringLiteral("\u25D4");
    case StepState::Done:
        return QStringLiteral("\u2713");
    case StepState::Failed:
        return QStringLiteral("\u2717");
    case StepState::Warning:
    case StepState::Stopped:
        return QStringLiteral("\u26A0");
    case StepState::Pending:
    case StepState::Ready:
        break;
    }
    return QStringLiteral("\u25CB");
}

namespace {
// Working, Pending, Ready and Stopped also take the warning colour, so a row set back to Pending
// does not regain the hint colour it was built with.
const char* color_for(StepState state)
{
    if (state == StepState::Done)
        return SUCCESS_COLOR;
    if (state == StepState::Failed)
        return ERROR_COLOR;
    return WARNING_COLOR;
}
} // namespace

WizardWindow::WizardWindow(QWidget* parent, const QString& title, const QString& heading, const QStringList& steps)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("install_wizard"));
    setWindowTitle(title);
    setFixedSize(500, 480);
    // The selector matches the object name set above, which keeps the background off child
    // widgets; renaming one without the other loses the style.
    setStyleSheet(QStringLiteral("QDialog#install_wizard { background: %1; }").arg(WHITE));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 20, 20, 20);
    lay->setSpacing(0);
    QLabel* head = make_label(this, heading, 16, true, TEXT_PRIMARY);
    head->setAccessibleName(heading);
    lay->addWidget(head);
    lay->addSpacing(15);

    // Captions and object names count from 1 while set_row counts from 0: index 2 is the row
    // captioned "3. ..." with the word label "step_word_3".
    for (int i = 0; i < steps.size(); ++i) {
        auto* row = new QHBoxLayout();
        row->setSpacing(6);
        Row r;
        r.mark = make_label(this, mark_for(StepState::Pending), 14, false, TEXT_HINT);
        r.mark->setFixedWidth(30);
        r.text = make_label(this, QStringLiteral("%1. %2").arg(i + 1).arg(steps[i]), 11, false, TEXT_PRIMARY);
        r.word = make_label(this, step_state_text(StepState::Pending), 10, false, TEXT_HINT);
        r.word->setObjectName(QStringLiteral("step_word_%1").arg(i + 1));
        r.word->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(r.mark);
        row->addWidget(r.text, 1);
        row->addWidget(r.word);
        lay->addLayout(row);
        if (i + 1 < steps.size())
            lay->addSpacing(4);
        rows << r;
    }

    lay->addSpacing(10);
    auto* rule = new QFrame(this);
    rule->setFixedHeight(2);
    rule->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(BORDER_COLOR));
    lay->addWidget(rule);
    lay->addSpacing(10);

    status_label = make_label(this, QStringLiteral("Ready to install"), 11, false, TEXT_SECONDARY);
    status_label->setObjectName(QStringLiteral("wizard_status"));
    status_label->setWordWrap(true);
    name_value_label(status_label, QStringLiteral("Install status"));
    lay->addWidget(status_label);
    lay->addSpacing(8);

    progress = new QProgressBar(this);
    progress->setTextVisible(false);
    progress->setFixedHeight(8);
    // A range of 0 to 1 at value 0 is the idle look, an empty bar that does not move.
    progress->setRange(0, 1);
    progress->setValue(0);
    progress->setStyleSheet(bar_style(LIGHT_GRAY, ACCENT_COLOR));
    lay->addWidget(progress);
    // Takes up the spare height, so the button row added later sits at the bottom edge.
    lay->addStretch(1);

}

// Call once, as each call appends another button row. Adding the row to the window's layout makes
// the dialog the parent of both buttons, whoever created them.
void WizardWindow::add_buttons(QPushButton* reboot, QPushButton* close)
{
    reboot_button = reboot;
    close_button = close;
    reboot_button->setObjectName(QStringLiteral("wizard_reboot"));
    close_button->setObjectName(QStringLiteral("wizard_close"));
    close_button->setFixedWidth(100);
    reboot_button->setEnabled(false);
    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addWidget(reboot_button, 1);
    buttons->addWidget(close_button);
    static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
    // The callback is looked up at the click, so it may be set or replaced after this call.
    connect(reboot_button, &QPushButton::clicked, this, [this] {
        if (on_reboot)
            on_reboot();
    });
    // The qualified name is needed because the parameter `close` hides the member function.
    connect(close_button, &QPushButton::clicked, this, [this] { QWidget::close(); });
}

// An index outside the rows is ignored. A given text replaces only the word, while mark and colour
// still follow the state: (0, Working, "42%") shows "42%" beside the working sign.
void WizardWindow::set_row(int index, StepState state, const QString& text)
{
    if (index < 0 || index >= rows.size())
        return;
    Row& r = rows[index];
    const QString word = text.isEmpty() ? step_state_text(state) : text;
    r.mark->setText(mark_for(state));
    r.mark->setStyleSheet(label_style(color_for(state)));
    r.word->setText(word);
    r.word->setStyleSheet(label_style(color_for(state)));
    // Joins the step's caption to the word, as in "2. Copy: Done", so a screen reader says which
    // step the state belongs to.
    r.word->setAccessibleName(QStringLiteral("%1: %2").arg(r.text->text(), word));
}

void WizardWindow::set_status(const QString& text)
{
    set_value_text(status_label, text);
}

void WizardWindow::start_progress()
{
    progress->setRange(0, 0); // indeterminate: the style animates it
}

// Leaving the 0 to 0 range is what ends the animation; the bar returns to empty, not full, so the
// outcome has to come from the rows and the status line.
void WizardWindow::stop_progress()
{
    progress->setRange(0, 1);
    progress->setValue(0);
}

void WizardWindow::enable_reboot()
{
    reboot_button->setEnabled(true);
}

// Without a may_close callback the window may close. A refusal returns before on_close, which
// therefore runs only for a close that goes ahead.
void WizardWindow::closeEvent(QCloseEvent* e)
{
    if (may_close && !may_close()) {
        e->ignore();
        return;
    }
    if (on_close)
        on_close();
    // The base handler is not called, since QDialog's version calls reject(), which here leads
    // back to close().
    e->accept();
}

// Escape lands here. QDialog's own reject() would hide the window without a close event, bypassing
// may_close and on_close.
void WizardWindow::reject()
{
    close();
}
