#pragma once
#include "ui/dialogs.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <deque>
#include <mutex>

// Answers the program's questions from a script and records every box it showed.
class ScriptedDialogs final : public Dialogs {
public:
    struct Shown {
        QString kind; // "info", "warning", "error", "question", "open_files", "open_file", "folder", "save", "url",
                      // "choice" (text: warning, prompt and option labels, one a line),
                      // "buttons" (text: the question, then the button texts, one a line)
        QString title;
        QString text;
    };

    // Queue answers; a question with no queued answer is answered "No" / cancelled.
    void answer_yes_no(bool yes) { std::lock_guard l(m_); yes_no_.push_back(yes); }
    void answer_files(const QStringList& files) { std::lock_guard l(m_); files_.push_back(files); }
    void answer_folder(const QString& folder) { std::lock_guard l(m_); folders_.push_back(folder); }
    // Value of the option picked in the next choice question; empty = "Cancel".
    void answer_choice(const QString& value) { std::lock_guard l(m_); choices_.push_back(value); }
    // Path picked in the next save chooser; empty = "Cancel".
    void answer_save(const QString& path) { std::lock_guard l(m_); saves_.push_back(path); }
    // Text of the button pressed in the next button question; empty = "Cancel".
    void answer_button(const QString& text) { std::lock_guard l(m_); buttons_.push_back(text); }

    QList<Shown> shown() const { std::lock_guard l(m_); return shown_; }
    QStringList opened_urls() const;
    // The texts of every box of `kind` in order.
    QStringList texts(const QString& kind) const;
    void clear() { std::lock_guard l(m_); shown_.clear(); }

    void info(QWidget*, const QString& title, const QString& text) override { record("info", title, text); }
    void warning(QWidget*, const QString& title, const QString& text) override { record("warning", title, text); }
    void error(QWidget*, const QString& title, const QString& text) override { record("error", title, text); }
    bool ask_yes_no(QWidget*, const QString& title, const QString& text) override;
    QStringList open_files(QWidget*, const QString& title, const QString& filter) override;
    QString open_file(QWidget*, const QString& title, const QString& filter) override;
    QString choose_folder(QWidget*, const QString& title) override;
    // Recorded as "save" with the suggested path as its text.
    QString save_file(QWidget*, const QString& title, const QString& suggested_path, const QString& filter) override;
    bool open_url(const QString& url) override { record("url", QString(), url); return true; }
    QString choose_one(QWidget* parent, const ChoiceQuestion& question) override;
    // Unanswered: "Cancel".
    QString ask_buttons(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons) override;

private:
    void record(const QString& kind, const QString& title, const QString& text);
    mutable std::mutex m_;
    QList<Shown> shown_;
    std::deque<bool> yes_no_;
    std::deque<QStringList> files_;
    std::deque<QString> folders_;
    std::deque<QString> choices_;
    std::deque<QString> saves_;
    std::deque<QString> buttons_;
};
