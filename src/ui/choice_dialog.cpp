// The one-choice question: a small fixed-size window centred on the main window, radio buttons
// for the options, "Continue" and "Cancel".
#include "ui/dialogs.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"

#include <QButtonGroup>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
void add_options(QDialog& dlg, QVBoxLayout* lay, QButtonGroup& group, const ChoiceQuestion& q)
{
    for (int i = 0; i < q.options.size(); ++i) {
        auto* radio = new QRadioButton(q.options[i].second, &dlg);
        radio->setFont(ui_font(11));
        radio->setAccessibleName(q.options[i].second);
        radio->setChecked(i == 0);
        // The button's id is the option's index, which choose_one() reads back with checkedId() to
        // find the value.
        group.addButton(radio, i);
        lay->addWidget(radio, 0, Qt::AlignLeft);
    }
}

void add_buttons(QDialog& dlg, QVBoxLayout* lay)
{
    auto* row = new QHBoxLayout();
    auto* go = new QPushButton(QStringLiteral("Continue"), &dlg);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dlg);
    go->setDefault(true);
    QObject::connect(go, &QPushButton::clicked, &dlg, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dlg, &QDialog::reject);
    row->addWidget(go);
    row->addWidget(cancel);
    lay->addLayout(row);
}

void centre_on(QDialog& dlg, QWidget* parent)
{
    if (!parent)
        return;
    // The dialog has not been shown yet, so its size hint stands in for its real size. With the
    // parent window at x = 100, 800 wide, and a hint 300 wide, the dialog goes to 100 + 400 - 150
    // = 350.
    const QSize want = dlg.sizeHint();
    const QRect frame = parent->window()->geometry();
    dlg.move(frame.x() + frame.width() / 2 - want.width() / 2, frame.y() + frame.height() / 2 - want.height() / 2);
}
} // namespace

QString QtDialogs::choose_one(QWidget* parent, const ChoiceQuestion& q)
{
    QDialog dlg(parent);
    dlg.setWindowTitle(q.title);
    auto* lay = new QVBoxLayout(&dlg);
    lay->setContentsMargins(20, 15, 20, 15);
    lay->setSpacing(8);
    if (!q.warning.isEmpty())
        lay->addWidget(make_label(&dlg, q.warning, 12, true, ERROR_COLOR));
    lay->addWidget(make_label(&dlg, q.prompt, 11, false, TEXT_PRIMARY));
    // Declared after the dialog so that it is destroyed first and leaves the dialog's children;
    // the other way round, the dialog would delete an object on the stack.
    QButtonGroup group(&dlg);
    add_options(dlg, lay, group, q);
    add_buttons(dlg, lay);
    lay->setSizeConstraint(QLayout::SetFixedSize); // not resizable
    // Comes after the widgets are added, because the size hint is computed from the layout's
    // contents.
    centre_on(dlg, parent);
    // checkedId() is -1 when there were no options, so an empty list is never indexed below.
    if (dlg.exec() != QDialog::Accepted || group.checkedId() < 0)
        return {};
    return q.options[group.checkedId()].first;
}
