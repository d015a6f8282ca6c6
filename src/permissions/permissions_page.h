#pragma once
#include <functional>
#include <QList>
#include <QString>
#include <QStringList>

class PageContext;
class Phone;
class QWidget;
struct GrantStep;
struct ProcessResult;

// The Permissions page: the launcher app's overlay, alarm and battery rights, accessibility and
// the makers' auto-start screens.
class PermissionsPage {
public:
    explicit PermissionsPage(PageContext& m) : m(m) {}

    // "Set as Default Home": the Setup page's action of that name, handed in by the frame.
    std::function<void()> set_as_home_launcher;

    void create_permissions_tab();

    // ---- operations (UI thread: each has the launcher's presence checked, then one worker task)
    void grant_special_permission(const QString& permission);
    void disable_battery_optimization();
    void open_accessibility_settings();
    void open_autostart_settings();
    void grant_all_permissions();

private:
    void build_left_column(QWidget* column);
    void build_right_column(QWidget* column);
    // Worker task parts.
    void _open_autostart_worker(const Phone& phone);
    void _grant_all_worker(const Phone& phone);
    // One grant-all step: true when the phone accepted it, or when this Android does not have it.
    bool _run_grant_step(const Phone& phone, const GrantStep& step);
    void _report_grant_all(const QStringList& failed, bool phone_stopped);
    // The page's buttons, held while the launcher's presence is checked.
    QList<QWidget*> action_buttons() const;

    PageContext& m;
};
