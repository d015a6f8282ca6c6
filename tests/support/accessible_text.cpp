/*
 * Asks a widget's QAccessibleInterface for its name and description and compares them with the
 * text a label shows. Both label checks read through the two accessible_ functions, which give an
 * empty string when the widget has no interface.
 */
#include "support/accessible_text.h"

#include <QAccessible>
#include <QLabel>
#include <QWidget>

QString accessible_name(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

QString accessible_description(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Description) : QString();
}

QString value_label_problem(QLabel* label, const QString& name)
{
    const QString read_name = accessible_name(label);
    const QString read_description = accessible_description(label);
    if (read_name == name && read_description == label->text())
        return {};
    return QStringLiteral("shows \"%1\", read as name \"%2\", description \"%3\"")
        .arg(label->text(), read_name, read_description);
}

QStringList labels_hiding_their_text(QWidget* root)
{
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>()) {
        const QString text = l->text();
        // Rich text is passed over because text() returns its markup, which could not be compared
        // literally.
        if (text.isEmpty() || l->textFormat() == Qt::RichText)
            continue;
        const QString name = accessible_name(l);
        // The name may carry more than the text: "5 GB" passes under the name "Free: 5 GB", while
        // the description has to equal it.
        if (name.contains(text) || accessible_description(l) == text)
            continue;
        out << QStringLiteral("%1: %2").arg(name, text);
    }
    return out;
}
