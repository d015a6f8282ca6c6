// The activity log, the status bar text and the progress row. Callable from any thread:
// the entry is recorded at once, the widget work is posted to the UI thread in call order.
#include "app/brenvo_manager.h"
#include "ui/widget_kit.h"
#include "ui/palette.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// Colour of the status bar text for a level.
const char* status_color(LogLevel level)
{
    switch (level) {
    case LogLevel::Success: return SUCCESS_COLOR;
    case LogLevel::Warning: return WARNING_COLOR;
    case LogLevel::Error: return ERROR_COLOR;
    case LogLevel::Info:
    case LogLevel::Command: break;
    }
    return TEXT_SECONDARY;
}

// Colour of a line in the log window for a level.
const char* log_window_color(LogLevel level)
{
    switch (level) {
    case LogLevel::Success: return "#4caf50";
    case LogLevel::Warning: return "#ff9800";
    case LogLevel::Error: return "#f44336";
    case LogLevel::Command: return "#64b5f6";
    case LogLevel::Info: break;
    }
    return "#ffffff";
}

void append_line(QTextEdit* text, const QString& message, LogLevel level)
{
    QTextCursor c(text->document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat fmt;
    fmt.setForeground(QColor(QString::fromLatin1(log_window_color(level))));
    c.insertText(message + QLatin1Char('\n'), fmt);
}

void scroll_to_end(QTextEdit* text)
{
    text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
}
} // namespace

void BrenvoManager::connect_services()
{
    // Queued even from the UI thread: the widgets change in the order entries and steps came,
    // after whatever was posted before them.
    connect(&services->log, &ActivityLog::entry_added, this, &BrenvoManager::apply_log_entry, Qt::QueuedConnection);
    connect(&services->progress, &Progress::shown, this, &BrenvoManager::apply_progress_shown, Qt::QueuedConnection);
    connect(&services->progress, &Progress::updated, this, &BrenvoManager::apply_progress, Qt::QueuedConnection);
    connect(&services->progress, &Progress::hidden, this, [this] { progress_frame->hide(); }, Qt::QueuedConnection);
}

void BrenvoManager::apply_log_entry(const QString& message, LogLevel level)
{
    services->log.mark_shown();
    // Command lines are for the log: the status bar keeps the latest outcome while they pass.
    if (level != LogLevel::Command) {
        set_value_text(status_label, message);
        status_label->setStyleSheet(QStringLiteral("color: %1;").arg(status_color(level)));
    }
    if (_log_text) {
        append_line(_log_text, message, level);
        scroll_to_end(_log_text);
    }
}

void BrenvoManager::show_log_window()
{
    auto* win = new QWidget(root, Qt::Window);
    win->setAttribute(Qt::WA_DeleteOnClose);
    win->setObjectName(QStringLiteral("log_window"));
    win->setWindowTitle(QStringLiteral("Log"));
    win->resize(700, 400);
    auto* lay = new QVBoxLayout(win);
    lay->setContentsMargins(0, 0, 0, 0);
    auto* text = new QTextEdit(win);
    text->setObjectName(QStringLiteral("log_text"));
    QFont f(QString::fromLatin1(LOG_FONT_FAMILY));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(11);
    text->setFont(f);
    text->setStyleSheet(QStringLiteral("QTextEdit { background: #1e1e1e; color: #ffffff; border: none; }"));
    text->setAccessibleName(QStringLiteral("Activity log"));
    lay->addWidget(text);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(8, 6, 8, 6);
    buttons->addStretch(1);
    auto* save = new QPushButton(QStringLiteral("Save Log..."), win);
    save->setObjectName(QStringLiteral("save_log_button"));
    QObject::connect(save, &QPushButton::clicked, win, [this, win] { save_log(win); });
    buttons->addWidget(save);
    auto* copy = new QPushButton(QStringLiteral("Copy"), win);
    copy->setObjectName(QStringLiteral("copy_log_button"));
    copy->setAccessibleName(QStringLiteral("Copy log"));
    // The button itself says that the copy was made, for two seconds: nothing else shows it.
    QObject::connect(copy, &QPushButton::clicked, win, [this, copy] {
        copy_log();
        copy->setText(QStringLiteral("Log copied"));
        QTimer::singleShot(2000, copy, [copy] { copy->setText(QStringLiteral("Copy")); });
    });
    buttons->addWidget(copy);
    lay->addLayout(buttons);
    // Entries whose announced update has not run yet would be shown twice: replay only what
    // the window has seen, under the log's lock so no append from a worker interleaves.
    services->log.for_each_shown([text](const LogEntry& e) { append_line(text, e.message, e.level); });
    text->setReadOnly(true);
    scroll_to_end(text);
    _log_text = text;
    win->show();
}

void BrenvoManager::apply_progress_shown(const QString& label)
{
    set_value_text(status_label, label);
    progress_bar->setValue(0);
    progress_percent->setText(QStringLiteral("0%"));
    progress_frame->show();
}

void BrenvoManager::apply_progress(double percent)
{
    progress_bar->setValue(static_cast<int>(percent * 10.0));
    progress_percent->setText(QStringLiteral("%1%").arg(static_cast<long long>(percent)));
}
