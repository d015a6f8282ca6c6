#pragma once

class BrenvoManager;

// The Permissions page: the launcher app's overlay, alarm and battery rights, accessibility and
// the makers' auto-start screens.
class PermissionsPage {
public:
    explicit PermissionsPage(BrenvoManager& m) : m(m) {}

    void create_permissions_tab();

private:
    BrenvoManager& m;
};
