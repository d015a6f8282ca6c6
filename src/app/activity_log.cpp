// The activity log, the status bar text and the progress row. Callable from any thread:
// the entry is recorded at once, the widget work is posted to the UI thread in call order.
#include "app/brenvo_manager.h"
#include "app/widget_kit.h"
#include "app/palette.h"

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

void BrenvoManager::log(const QString& message, LogLevel level)
{
    // Appending and posting under one lock keeps the list and the posted updates in the same order.
    std::lock_guard lock(log_mutex_);
    log_entries_.push_back({message, level, QDateTime::currentDateTime()});
    ++pending_log_posts_;
    post([this, message, level] { apply_log_entry(message, level); });
}

void BrenvoManager::apply_log_entry(const QString& message, LogLevel level)
{
    {
        std::lock_guard lock(log_mutex_);
        --pending_log_posts_;
    }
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

std::vector<std::pair<QString, LogLevel>> BrenvoManager::log_snapshot() const
{
    std::lock_guard lock(log_mutex_);
    std::vector<std::pair<QString, LogLevel>> out;
    out.reserve(log_entries_.size());
    for (const LogEntry& e : log_entries_)
        out.emplace_back(e.message, e.level);
    return out;
}

std::vector<LogEntry> BrenvoManager::log_records() const
{
    std::lock_guard lock(log_mutex_);
    return log_entries_;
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
    {
        // Replay under the lock so no append from a worker interleaves with it. Entries whose
        // posted update has not run yet would be shown twice, so replay only what the UI has seen.
        std::lock_guard lock(log_mutex_);
        const size_t shown = log_entries_.size() - pending_log_posts_;
        for (size_t i = 0; i < shown; ++i)
            append_line(text, log_entries_[i].message, log_entries_[i].level);
    }
    text->setReadOnly(true);
    scroll_to_end(text);
    _log_text = text;
    win->show();
}

void BrenvoManager::show_progress(const QString& label)
{
    post([this, label] {
        set_value_text(status_label, label);
        progress_bar->setValue(0);
        progress_percent->setText(QStringLiteral("0%"));
        progress_frame->show();
    });
}

void BrenvoManager::update_progress(double percent)
{
    post([this, percent] {
        progress_bar->setValue(static_cast<int>(percent * 10.0));
        progress_percent->setText(QStringLiteral("%1%").arg(static_cast<long long>(percent)));
    });
}

void BrenvoManager::hide_progress()
{
    post([this] { progress_frame->hide(); });
}
