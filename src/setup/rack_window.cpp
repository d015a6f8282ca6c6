/*
 * Builds the rack dialog and keeps its widgets in step with what its owner posts. The constructor
 * lays out one Row per serial, and the row's index is the key for everything after: setters take
 * it, and the tick and Identify callbacks hand it back. Button presses and mode changes go out
 * through std::function members, which may stay unset because each is tested before its call.
 * Every way of closing ends in closeEvent, where may_close can refuse. The full state text lives
 * in the state label's accessible description, from which the clipboard copy reads it back.
 */
#include "setup/rack_window.h"
#include "ui/blink.h"
#include "ui/palette.h"
#include "ui/widget_kit.h"
#include "device/phone_choice.h"
#include "setup/rack_rules.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSizePolicy>
#include <QVBoxLayout>

namespace {
// Shared look of the window's push buttons; `name` becomes the object name. The parent owns the
// button.
QPushButton* button(QWidget* parent, const QString& text, const char* name)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFont(ui_font(11));
    b->setMinimumHeight(32);
    return b;
}
} // namespace

RackWindow::RackWindow(QWidget* parent, const QStringList& serials, const QStringList& ports) : QDialog(parent)
{
    setObjectName(QStringLiteral("rack_window"));
    setWindowTitle(QStringLiteral("Provision Several Phones"));
    resize(860, 420);
    setStyleSheet(QStringLiteral("QDialog#rack_window { background: %1; }").arg(WHITE));

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(20, 20, 20, 20);
    lay->setSpacing(10);
    QLabel* head = make_label(this, QStringLiteral("Provision Several Phones"), 16, true, TEXT_PRIMARY);
    head->setAccessibleName(head->text());
    lay->addWidget(head);

    auto* mode_row = new QHBoxLayout();
    mode_row->setSpacing(12);
    mode_row->addWidget(make_label(this, QStringLiteral("Mode:"), 11, false, TEXT_SECONDARY));
    super_admin_choice = new QRadioButton(QStringLiteral("Super Admin"), this);
    super_admin_choice->setObjectName(QStringLiteral("rack_super_admin"));
    normal_choice = new QRadioButton(QStringLiteral("Normal"), this);
    normal_choice->setObjectName(QStringLiteral("rack_normal"));
    auto* group = new QButtonGroup(this);
    group->addButton(super_admin_choice);
    group->addButton(normal_choice);
    super_admin_choice->setChecked(true);
    mode_row->addWidget(super_admin_choice);
    mode_row->addWidget(normal_choice);
    mode_row->addSpacing(20);
    QLabel* version_label = make_label(this, QStringLiteral("Version:"), 11, false, TEXT_SECONDARY);
    mode_row->addWidget(version_label);
    version_menu = new QComboBox(this);
    version_menu->setObjectName(QStringLiteral("rack_version"));
    version_menu->setAccessibleName(QStringLiteral("Version"));
    version_label->setBuddy(version_menu);
    mode_row->addWidget(version_menu);
    mode_row->addSpacing(20);
    QLabel* recipe_label = make_label(this, QStringLiteral("&Recipe:"), 11, false, TEXT_SECONDARY);
    mode_row->addWidget(recipe_label);
    recipe_menu = new QComboBox(this);
    recipe_menu->setObjectName(QStringLiteral("rack_recipe"));
    recipe_menu->setAccessibleName(QStringLiteral("Recipe"));
    recipe_menu->setAccessibleDescription(QStringLiteral("Run after each phone's provisioning"));
    recipe_label->setBuddy(recipe_menu);
    // Fills in "No recipe" at once, so the menu is not empty before the owner passes any files. It
    // needs recipe_menu to exist already, since it reads the current choice first.
    set_recipes({});
    mode_row->addWidget(recipe_menu);
    mode_row->addStretch(1);
    lay->addLayout(mode_row);
    // One connection covers both radio buttons: they exclude each other, so choosing either one
    // toggles this one, and the callback runs once per change. It is made after the initial
    // setChecked, which therefore reports nothing.
    connect(super_admin_choice, &QRadioButton::toggled, this, [this] {
        if (on_mode_changed)
            on_mode_changed();
    });

    auto* table = new QGridLayout();
    table->setHorizontalSpacing(14);
    table->setVerticalSpacing(6);
    const QStringList heads{QStringLiteral("Phone"), QStringLiteral("Android"), QStringLiteral("Accounts"),
                            QStringLiteral("Launcher"), QStringLiteral("Eligibility"), QStringLiteral("State")};
    for (int c = 0; c < heads.size(); ++c)
        table->addWidget(make_label(this, heads[c], 10, true, TEXT_SECONDARY), 0, c);
    table->setColumnStretch(5, 1);
    // Serials are taken in order and rows are never removed or reordered in this class, so the
    // index captured by the lambdas below keeps naming the same phone.
    for (int i = 0; i < serials.size(); ++i) {
        Row r;
        r.serial = serials[i];
        // value() yields an empty string past the end of the list, so `ports` may be shorter than
        // `serials` or left out.
        r.port = ports.value(i);
        r.tick = new QCheckBox(phone_label(QString(), r.serial, r.port), this);
        r.tick->setObjectName(QStringLiteral("rack_tick_%1").arg(serials[i]));
        r.tick->setFont(ui_font(10));
        auto value = [&](const QString& column, const QString& text) {
            QLabel* l = make_label(this, text, 10, false, TEXT_PRIMARY);
            // Both texts go into one arg() call, so a percent sign followed by a digit in a serial
            // is not taken for a placeholder.
            name_value_label(l, QStringLiteral("%1 %2").arg(serials[i], column));
            return l;
        };
        r.android = value(QStringLiteral("Android"), QStringLiteral("\u2026"));
        r.accounts = value(QStringLiteral("accounts"), QStringLiteral("\u2026"));
        r.launcher = value(QStringLiteral("launcher"), QStringLiteral("\u2026"));
        r.eligibility = value(QStringLiteral("eligibility"), QStringLiteral("Reading\u2026"));
        // Facts read again after a run ("Brenvo ... (Super Admin)") wrap in their column rather
        // than widen the window.
        for (QLabel* l : {r.launcher, r.eligibility})
            l->setWordWrap(true);
        r.state = value(QStringLiteral("state"), QString());
        r.state->setObjectName(QStringLiteral("rack_state_%1").arg(serials[i]));
        r.advice = value(QStringLiteral("advice"), QString());
        r.advice->setObjectName(QStringLiteral("rack_advice_%1").arg(serials[i]));
        r.advice->hide();
        // Wrapped, and never asking for more width than the column has: a long refusal made
        // the window grow past the main window and never shrink back.
        auto* state_cell = new QVBoxLayout();
        state_cell->setSpacing(2);
        for (QLabel* l : {r.state, r.advice}) {
            l->setWordWrap(true);
            // Ignored drops the label's own width hint, so the column's stretch and minimum width
            // decide how wide the text runs before it wraps.
            l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            state_cell->addWidget(l);
        }
        // Grid row 0 holds the headings, so phone 0 sits in grid row 1. Identify goes into column
        // 6, which has no heading.
        const int row = i + 1;
        table->addWidget(r.tick, row, 0);
        table->addWidget(r.android, row, 1);
        table->addWidget(r.accounts, row, 2);
        table->addWidget(r.launcher, row, 3);
        table->addWidget(r.eligibility, row, 4);
        table->addLayout(state_cell, row, 5);
        r.identify = button(this, QStringLiteral("Identify"), "rack_identify");
        // Replaces the common name given by button() with one per serial, so that each row's
        // button can be found on its own.
        r.identify->setObjectName(QStringLiteral("rack_identify_%1").arg(serials[i]));
        r.identify->setAccessibleName(QStringLiteral("Identify %1").arg(r.tick->text()));
        r.identify->setAccessibleDescription(QStringLiteral("Wakes the phone's screen and vibrates it for a second"));
        r.identify->setToolTip(r.identify->accessibleDescription());
        table->addWidget(r.identify, row, 6);
        connect(r.identify, &QPushButton::clicked, this, [this, i] {
            if (on_identify)
                on_identify(i);
        });
        // One action serves all the row's widgets: ActionsContextMenu makes each show its own
        // action list as the right-click menu. The text is built when triggered, so it carries the
        // facts and state of that moment.
        auto* copy = new QAction(QStringLiteral("Copy row"), this);
        connect(copy, &QAction::triggered, this, [this, i] { QApplication::clipboard()->setText(row_text(i)); });
        for (QWidget* w : std::initializer_list<QWidget*>{r.tick, r.android, r.accounts, r.launcher, r.eligibility, r.state, r.advice}) {
            w->setContextMenuPolicy(Qt::ActionsContextMenu);
            w->addAction(copy);
        }
        // toggled also fires when tick() changes a box from code, so the callback hears of both
        // the operator's clicks and the mode's choice.
        connect(r.tick, &QCheckBox::toggled, this, [this, i] {
            if (on_tick_changed)
                on_tick_changed(i);
        });
        // The list holds a copy of the Row, but its pointers name the same widgets, which belong
        // to the window through Qt's parent ownership. Set every pointer before this line, as
        // later changes to `r` would not reach the list.
        rows << r;
    }
    // The state and advice labels ask for no width themselves, so without this floor the column
    // could be squeezed to almost nothing.
    table->setColumnMinimumWidth(5, 200);
    auto* copy_row = new QAction(this);
    copy_row->setShortcut(QKeySequence::Copy);
    // The shortcut works wherever the focus is within the window; copy_focused_row then decides
    // what is copied.
    copy_row->setShortcutContext(Qt::WindowShortcut);
    connect(copy_row, &QAction::triggered, this, [this] { copy_focused_row(); });
    addAction(copy_row);
    lay->addLayout(table);

    status_label = make_label(this, QStringLiteral("Tick the phones to provision, then Start"), 11, false, TEXT_SECONDARY);
    status_label->setObjectName(QStringLiteral("rack_status"));
    status_label->setWordWrap(true);
    name_value_label(status_label, QStringLiteral("Rack status"));
    lay->addWidget(status_label);
    lay->addStretch(1);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    start_button = button(this, QStringLiteral("\u25B6  Start"), "rack_start");
    retry_button = button(this, QStringLiteral("\u21BB  Retry failed phones"), "rack_retry");
    reboot_button = button(this, QStringLiteral("Reboot provisioned phones"), "rack_reboot");
    close_button = button(this, QStringLiteral("Close"), "rack_close");
    capture_button = button(this, QStringLiteral("Capture recipe..."), "rack_capture");
    capture_button->setAccessibleDescription(QStringLiteral("Reads the phone shown in the main window into a recipe"));
    export_button = button(this, QStringLiteral("Export report..."), "rack_export");
    // Nothing has run yet, so these three start out disabled. set_running later switches retry and
    // reboot; no method of this class switches export.
    retry_button->setEnabled(false);
    reboot_button->setEnabled(false);
    export_button->setEnabled(false);
    for (QPushButton* b : {start_button, retry_button, reboot_button, capture_button, export_button})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close_button);
    lay->addLayout(buttons);
    connect(start_button, &QPushButton::clicked, this, [this] {
        if (on_start)
            on_start();
    });
    connect(retry_button, &QPushButton::clicked, this, [this] {
        if (on_retry)
            on_retry();
    });
    connect(reboot_button, &QPushButton::clicked, this, [this] {
        if (on_reboot)
            on_reboot();
    });
    connect(capture_button, &QPushButton::clicked, this, [this] {
        if (on_capture)
            on_capture();
    });
    connect(export_button, &QPushButton::clicked, this, [this] {
        if (on_export)
            on_export();
    });
    // Goes through close() and so through closeEvent, which gives may_close its say here too.
    connect(close_button, &QPushButton::clicked, this, [this] { QWidget::close(); });
}

// Rebuilds the menu around the current choice, which has to be read before clear() wipes it. The
// full path is kept as item data and only the base name is shown, so two files of the same name in
// different folders stay distinct. A chosen path that is no longer listed gives -1 and falls back
// to entry 0, "No recipe".
void RackWindow::set_recipes(const QStringList& paths)
{
    const QString chosen = recipe_path();
    recipe_menu->clear();
    recipe_menu->addItem(QStringLiteral("No recipe"), QString());
    for (const QString& p : paths)
        recipe_menu->addItem(QFileInfo(p).completeBaseName(), p);
    const int at = recipe_menu->findData(chosen);
    recipe_menu->setCurrentIndex(at < 0 ? 0 : at);
}

QString RackWindow::recipe_path() const
{
    return recipe_menu->currentData().toString();
}

// May be called again for the same row, for instance with facts read after a run; each call
// overwrites all the fact cells. A row outside the list is ignored.
void RackWindow::set_facts(int row, const RackPhoneFacts& facts)
{
    if (row < 0 || row >= rows.size())
        return;
    Row& r = rows[row];
    r.tick->setText(phone_label(facts.model, r.serial, r.port));
    // Taken from the tick's new text, so it must follow the setText above, or the button would
    // keep announcing the old label.
    r.identify->setAccessibleName(QStringLiteral("Identify %1").arg(r.tick->text()));
    set_value_text(r.android, facts.release.isEmpty() ? QStringLiteral("?") : facts.release);
    set_value_text(r.accounts, accounts_text(facts));
    set_value_text(r.launcher, launcher_text(facts));
    set_value_text(r.eligibility, eligibility_text(facts));
}

// Reaches the tick and the text cells of the row; the advice line and the Identify button stay
// still.
void RackWindow::blink_row(int row)
{
    if (row < 0 || row >= rows.size())
        return;
    const Row& r = rows[row];
    for (QWidget* w : std::initializer_list<QWidget*>{r.tick, r.android, r.accounts, r.launcher, r.eligibility, r.state})
        blink(w);
}

void RackWindow::set_state(int row, const QString& text)
{
    if (row < 0 || row >= rows.size())
        return;
    Row& r = rows[row];
    // A phone's refusal can run to several lines: the row keeps it to two and shows its advice
    // on a line of its own; the whole text stays in the tip, the accessible description and the log.
    const RackStateLines lines = rack_state_lines(text);
    // The limit counts the ellipsis: 90 characters are shown whole, while 91 or more become the
    // first 89 plus the ellipsis. The advice is split off first and does not count.
    constexpr qsizetype kShown = 90;
    const bool cut = lines.state.size() > kShown;
    set_value_text(r.state, cut ? lines.state.left(kShown - 1) + QStringLiteral("\u2026") : lines.state);
    // The tip appears only when the label shows less than the whole text; otherwise it is cleared,
    // so none lingers from an earlier state.
    r.state->setToolTip(cut || !lines.advice.isEmpty() ? text : QString());
    // Set even when nothing was cut, because row_text reads the state from here and not from the
    // label.
    r.state->setAccessibleDescription(text);
    set_value_text(r.advice, lines.advice);
    r.advice->setVisible(!lines.advice.isEmpty());
    // Judged on the whole text by its opening words, as written by rack_end_text and, for "Has ",
    // by rack_tick_warning. Done must match exactly; progress texts and the rest get the plain
    // colour.
    const char* color = text == QLatin1String("Done")                  ? SUCCESS_COLOR
                        : text.startsWith(QLatin1String("Failed"))       ? ERROR_COLOR
                        : text.startsWith(QLatin1String("Disconnected")) ? WARNING_COLOR
                        : text.startsWith(QLatin1String("Stopped"))      ? WARNING_COLOR
                        : text.startsWith(QLatin1String("Has "))         ? WARNING_COLOR
                                                                         : TEXT_PRIMARY;
    r.state->setStyleSheet(label_style(color));
    r.advice->setStyleSheet(label_style(TEXT_PRIMARY));
}

// Reads the cells as displayed, so it matches the window. An empty state adds no cell, which
// leaves five columns instead of six and no trailing tab. A row outside the list gives an empty
// string.
QString RackWindow::row_text(int row) const
{
    if (row < 0 || row >= rows.size())
        return {};
    const Row& r = rows[row];
    QStringList cells{r.tick->text(), r.android->text(), r.accounts->text(), r.launcher->text(), r.eligibility->text()};
    if (!r.state->accessibleDescription().isEmpty())
        cells << r.state->accessibleDescription();
    return cells.join(QLatin1Char('\t'));
}

// Collects the rows while looking for the focused tick; a hit copies that row alone and drops what
// was collected. Reaching the end without a hit copies the collected rows, one per line.
void RackWindow::copy_focused_row() const
{
    const QWidget* focus = QApplication::focusWidget();
    QStringList lines;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (focus == r.tick) {
            QApplication::clipboard()->setText(row_text(i));
            return;
        }
        lines << row_text(i);
    }
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void RackWindow::set_status(const QString& text)
{
    set_value_text(status_label, text);
}

// Stops at the shorter of the two lists, so rows beyond `ticked` keep their tick. Only boxes that
// really change fire on_tick_changed.
void RackWindow::tick(const QList<bool>& ticked)
{
    for (int i = 0; i < rows.size() && i < ticked.size(); ++i)
        rows[i].tick->setChecked(ticked[i]);
}

// An entry that is not found gives -1 and falls back to the first one, so a `current` missing from
// `entries` still leaves a version selected as long as there are any.
void RackWindow::set_versions(const QStringList& entries, const QString& current)
{
    version_menu->clear();
    version_menu->addItems(entries);
    const int at = version_menu->findText(current);
    version_menu->setCurrentIndex(at < 0 ? 0 : at);
}

// While running, both flags are overruled and retry and reboot stay off. After a run with failures
// but nothing provisioned, set_running(false, true, false) offers retry alone.
void RackWindow::set_running(bool running, bool any_failed, bool any_done)
{
    for (QWidget* w : std::initializer_list<QWidget*>{super_admin_choice, normal_choice, version_menu, recipe_menu, start_button})
        w->setEnabled(!running);
    for (const Row& r : std::as_const(rows))
        r.tick->setEnabled(!running);
    retry_button->setEnabled(!running && any_failed);
    reboot_button->setEnabled(!running && any_done);
}

bool RackWindow::super_admin() const
{
    return super_admin_choice->isChecked();
}

QString RackWindow::version_entry() const
{
    return version_menu->currentText();
}

// Row indexes in ascending order, read from the boxes themselves, so ticks disabled by set_running
// still count.
QList<int> RackWindow::ticked_rows() const
{
    QList<int> out;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].tick->isChecked())
            out << i;
    return out;
}

// An unset may_close counts as consent. A refusal returns before on_close, so the owner hears of
// the closing only when it goes ahead. The base version is not called: QDialog's would call
// reject(), which leads back to close().
void RackWindow::closeEvent(QCloseEvent* e)
{
    if (may_close && !may_close()) {
        e->ignore();
        return;
    }
    if (on_close)
        on_close();
    e->accept();
}

// Esc arrives here. QDialog's own reject would hide the dialog without a close event, skipping
// may_close and on_close, hence the detour through close().
void RackWindow::reject()
{
    close();
}
