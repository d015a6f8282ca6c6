/*
 * Answers dialog calls from queues filled beforehand instead of asking a user. Each dialog method
 * first logs its kind, title and text through record, then takes the front answer off its queue;
 * an exhausted queue gives false or an empty result. The log and the queues share the mutex m_,
 * and texts reads the log back by kind, in call order.
 */
#include "support/scripted_dialogs.h"

void ScriptedDialogs::record(const QString& kind, const QString& title, const QString& text)
{
    std::lock_guard l(m_);
    shown_.append({kind, title, text});
}

QStringList ScriptedDialogs::opened_urls() const
{
    return texts(QStringLiteral("url"));
}

QStringList ScriptedDialogs::texts(const QString& kind) const
{
    std::lock_guard l(m_);
    QStringList out;
    for (const Shown& s : shown_)
        if (s.kind == kind)
            out << s.text;
    return out;
}

bool ScriptedDialogs::ask_yes_no(QWidget*, const QString& title, const QString& text)
{
    // record locks m_ itself, so it has to return before the lock below is taken.
    record(QStringLiteral("question"), title, text);
    std::lock_guard l(m_);
    if (yes_no_.empty())
        return false;
    const bool yes = yes_no_.front();
    yes_no_.pop_front();
    return yes;
}

QStringList ScriptedDialogs::open_files(QWidget*, const QString& title, const QString& filter)
{
    record(QStringLiteral("open_files"), title, filter);
    std::lock_guard l(m_);
    if (files_.empty())
        return {};
    QStringList f = files_.front();
    files_.pop_front();
    return f;
}

QString ScriptedDialogs::open_file(QWidget*, const QString& title, const QString& filter)
{
    record(QStringLiteral("open_file"), title, filter);
    std::lock_guard l(m_);
    // Shares files_ with open_files, so the two consume answers in one common order. The isEmpty
    // test keeps first() off an empty list.
    if (files_.empty() || files_.front().isEmpty())
        return {};
    QString f = files_.front().first();
    // Drops the whole entry: from a queued list of a and b, a is returned and b is discarded.
    files_.pop_front();
    return f;
}

QString ScriptedDialogs::choose_folder(QWidget*, const QString& title)
{
    record(QStringLiteral("folder"), title, QString());
    std::lock_guard l(m_);
    if (folders_.empty())
        return {};
    QString f = folders_.front();
    folders_.pop_front();
    return f;
}

QString ScriptedDialogs::save_file(QWidget*, const QString& title, const QString& suggested_path, const QString&)
{
    // The suggested path is only logged; it is never the fallback answer.
    record(QStringLiteral("save"), title, suggested_path);
    std::lock_guard l(m_);
    if (saves_.empty())
        return {};
    QString f = saves_.front();
    saves_.pop_front();
    return f;
}

QString ScriptedDialogs::choose_one(QWidget*, const ChoiceQuestion& q)
{
    // The warning keeps its line even when empty.
    QStringList lines{q.warning, q.prompt};
    for (const auto& option : q.options)
        lines << option.second;
    record(QStringLiteral("choice"), q.title, lines.join(QLatin1Char('\n')));
    std::lock_guard l(m_);
    if (choices_.empty())
        return {};
    QString value = choices_.front();
    choices_.pop_front();
    return value;
}

QString ScriptedDialogs::ask_buttons(QWidget*, const QString& title, const QString& text, const QStringList& buttons)
{
    // Text "Delete?" with buttons Yes and No is logged as three lines.
    record(QStringLiteral("buttons"), title, (QStringList{text} + buttons).join(QLatin1Char('\n')));
    std::lock_guard l(m_);
    if (buttons_.empty())
        return {};
    QString b = buttons_.front();
    buttons_.pop_front();
    return b;
}
