#pragma once
#include <QString>
#include <QStringList>

class BrenvoManager;

// The Security page: launcher lock-down, system apps and the Super Admin controls.
class SecurityPage {
public:
    explicit SecurityPage(BrenvoManager& m) : m(m) {}

    void create_security_tab();

    // Stock home apps present on the phone, in list order (blocking).
    QStringList get_installed_launchers();
    void toggle_default_launcher(bool enable);
    // The home app found by the last detection; empty when none.
    QString detected_launcher;

private:
    BrenvoManager& m;
};
