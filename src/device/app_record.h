#pragma once
#include <QString>

// One app of the last load; the four fields are also the app table's four data columns.
struct AppRecord {
    QString name;
    QString package;
    QString status; // "Enabled" or "Disabled"
    QString type;   // "System" or "User"

    bool operator==(const AppRecord&) const = default;
};
