#pragma once
#include <functional>
#include <QString>
#include <QStringList>

class PageContext;
class Phone;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The Security page: launcher lock-down, system apps and the Super Admin controls.
class SecurityPage {
public:
    explicit SecurityPage(PageContext& m) : m(m) {}

    // "Remove Super Admin": the Setup page's action of that name, handed in by the frame.
    std::function<void()> remove_device_owner;

    void create_security_tab();

    // ---- system apps and stock launchers (UI thread, then one worker task) -----------------------
    void toggle_system_app(const QString& package, bool enable);
    void reinstall_app(const QString& package);
    // Stock home apps present on the phone, in list order (blocking).
    QStringList get_installed_launchers(const Phone& phone);
    void toggle_default_launcher(bool enable);
    void reinstall_default_launcher();

    // ---- the phone's home app -------------------------------------------------------------------
    void detect_current_launcher();
    // Disables the home app the last detection found on the phone shown (its session keeps it).
    void disable_detected_launcher();

    // ---- any app by package name ----------------------------------------------------------------
    void toggle_custom_app(bool enable);
    void uninstall_custom_app();

    // ---- Super Admin controls ---------------------------------------------------------------------
    // UI thread, blocking on one command: shows the card while the launcher is device owner.
    void update_security_tab_status();
    // Another phone was taken up: its status is not known yet ("Checking...", buttons off).
    void await_phone_status();
    // The phone left: nothing read from it stays (detected home app, Super Admin card).
    void forget_phone();
    void sa_run_adb_command(const QString& description, const QStringList& args);
    void sa_factory_reset();

    // ---- widgets ----------------------------------------------------------------------------------
    QLabel* current_launcher_label = nullptr;
    QLineEdit* custom_package = nullptr;
    QFrame* sa_section = nullptr;
    QLabel* sa_status_label = nullptr;
    // In the section's heading row, so that the status can be read again while the card is hidden.
    QPushButton* sa_refresh_button = nullptr;

private:
    void build_left_column(QWidget* column);
    void build_right_column(QWidget* column);
    void _build_sa_heading(QWidget* column);
    void _build_sa_section(QWidget* column);
    void _build_sa_commands(QGridLayout* grid, int first_row);
    void _detect_launcher_worker(const Phone& phone);
    void _show_detected(const Phone& phone, const QString& text, const char* color, const QString& package);
    void _show_sa_status(const QString& text, const char* color, bool shown, bool usable);
    // The trimmed package entry; an "Error" box (and empty text) when it is empty or not a package id.
    QString _custom_package_or_complain();
    void _factory_reset_worker(const Phone& phone, const QString& method);
    // Worker task of a Super Admin button: the command, judged against the phone's Android release.
    void _sa_command_task(const Phone& phone, const QString& description, const QStringList& args, const QString& release);
    void _reset_by_settings(const Phone& phone);

    PageContext& m;
};
