#pragma once
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

// What assistive technology reads of a widget, through its accessible interface.
QString accessible_name(QWidget* widget);
QString accessible_description(QWidget* widget);

// A label showing a value: announced by `name`, its description the text it shows. Empty when it
// is so, else what was read instead (for the failure message).
QString value_label_problem(QLabel* label, const QString& name);

// Every label under `root` that shows text and exposes none of it to assistive technology (its
// accessible name hides the text and its description is not the text), one "name: text" a line.
QStringList labels_hiding_their_text(QWidget* root);
