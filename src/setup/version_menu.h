#pragma once
#include <QString>
#include <optional>

class QComboBox;
class QWidget;

// The single entry a version menu starts with: "v{version}", or "Latest" without a version.
QString initial_version_entry(const std::optional<QString>& latest_version);

// A version option menu (120 x 28, font 11, white field, accent arrow button) holding
// `initial_entry`. `selected` follows the menu's current text from now on.
QComboBox* make_version_menu(QWidget* parent, const QString& initial_entry, QString* selected);
