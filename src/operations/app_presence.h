#pragma once
#include <QString>
#include <optional>

class Bridge;
class Phone;

// Is `package` on the phone (blocking; worker tasks only)? Invalid package ids are never asked
// for. Absent, with `why` set, when the phone gave no answer to the question: a failed list is no
// proof that the package is missing, and must not be reported as "not installed".
std::optional<bool> read_app_installed(Bridge& bridge, const Phone& phone, const QString& package, QString* why = nullptr);
