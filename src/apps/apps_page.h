#pragma once
#include <QString>

class BrenvoManager;

// The Apps page: the phone's apps with their icons, batch actions, backup, restore and APK
// install; also the launcher-presence checks that guard other pages' actions.
class AppsPage {
public:
    explicit AppsPage(BrenvoManager& m) : m(m) {}

    void create_apps_tab();

    // ---- launcher-presence checks ------------------------------------------------------------
    // Is the package on the phone (blocking)? Invalid package ids are never asked for.
    bool is_app_installed(const QString& package = QString::fromLatin1("com.halvencor.brenvolauncher"));
    // UI thread: the launcher app is installed, else "Error" box and false.
    bool check_app_installed();

private:
    BrenvoManager& m;
};
