#pragma once
#include "bridge/process_runner.h"
#include "operations/esptool_commands.h"
#include "operations/esptool_output.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class PageContext;
struct BoardStart;
struct BoardAnswer;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The Coinbox page: the flashing tool, serial ports, firmware and the flash operations.
class CoinboxPage {
public:
    explicit CoinboxPage(PageContext& m) : m(m) {}

    // ---- the page (UI thread) ------------------------------------------------------------------
    void create_coinbox_tab();

    QFrame* no_esptool_frame = nullptr;
    QPushButton* download_tools_btn = nullptr;
    // The not-installed form's "Look again" and the line under it (what else works after a
    // failed download, or that a look found nothing).
    QPushButton* look_again_btn = nullptr;
    QLabel* esptool_advice_label = nullptr;
    QComboBox* esp_port_combo = nullptr;
    QLabel* esp_status_label = nullptr;
    QLabel* firmware_status_label = nullptr;
    QLabel* firmware_version_label = nullptr;
    QPushButton* firmware_btn = nullptr;
    QPushButton* redownload_firmware_btn = nullptr;
    QLineEdit* esp_firmware_path = nullptr;
    QComboBox* esp_baud_combo = nullptr;
    QComboBox* esp_flash_mode = nullptr;
    QComboBox* esp_flash_freq = nullptr;
    QCheckBox* esp_erase_before = nullptr;
    // The controls that start a board operation or change its inputs; disabled while one runs.
    QPushButton* refresh_ports_btn = nullptr;
    QPushButton* detect_btn = nullptr;
    QPushButton* browse_btn = nullptr;
    QPushButton* flash_btn = nullptr;
    QPushButton* erase_btn = nullptr;
    QPushButton* reset_btn = nullptr;
    QPushButton* info_btn = nullptr;
    // True from the press of detect, flash, erase, reset or info until its task has ended (UI thread).
    bool board_busy = false;

    // ---- the flashing tool -----------------------------------------------------------------------
    QString get_esptool_path() const;
    bool check_esptool();
    // Throws ToolNotFound("ESPTool not found"), CommandTimeout or CommandFailed. With
    // `on_output` the standard output is handed on piece by piece while the tool runs.
    ProcessResult run_esptool(const QStringList& args, int timeout_s = 120,
                              const std::function<void(const QByteArray&)>& on_output = {});
    void check_esptool_version();
    void download_esptool();
    // UI thread: "Look again". A tool found now (placed by hand, installed, or just downloaded)
    // turns the page into its full form without a restart.
    void look_for_esptool();

    // ---- serial ports and settings (UI thread) -----------------------------------------------
    void refresh_esp_ports();
    std::optional<QString> get_selected_port() const;
    QString get_baud_rate() const;
    QString get_flash_mode() const;
    QString get_flash_freq() const;
    void show_driver_downloads();

    // ---- firmware --------------------------------------------------------------------------------
    void check_firmware();
    void download_firmware();
    void redownload_firmware();
    void browse_firmware();

    // ---- operations on the board ---------------------------------------------------------------
    void detect_esp32();
    void flash_esp32();
    void erase_esp32();
    void reset_esp32();
    void read_esp32_info();

private:
    void _build_not_installed(QWidget* content);
    void _build_installed(QWidget* content);
    // UI thread: the advice under the not-installed form (after a failed download).
    void _show_esptool_advice();
    void _set_esptool_advice(const QString& text);
    void _build_connection_section(QWidget* column);
    void _build_firmware_section(QWidget* column);
    void _build_actions_section(QWidget* column);
    void _build_flash_settings_section(QWidget* column);
    void _build_tips_section(QWidget* column);
    void _start_timers();

    // Worker tasks.
    void _download_esptool_task();
    void _unpack_esptool(const QString& archive);
    bool _fetch_firmware();
    // Worker task of both firmware downloads; coinbox_downloading is already taken and is cleared at its end.
    void _start_firmware_download(const QString& first_line, bool report_failure);
    void _detect_task(const QString& port);
    void _flash_task(const FlashRequest& request);
    void _report_flash(const BoardAnswer& answer);

    // What the board operations start with (ui/operation_start.h): this page's busy flag, the
    // tool, the port chosen, and its controls held while one runs.
    BoardStart _board_start(bool box_when_no_tool);
    void _erase_task(const QString& port, const QString& baud);
    void _reset_task(const QString& port, const QString& baud);
    void _info_task(const QString& port, const QString& baud);
    void _set_board_controls_enabled(bool enabled);
    // Judges a failed run and logs its cause (when `log_cause`) and, on Linux, the dialout advice.
    ToolFailure _judge_and_log_cause(const ProcessResult& r, bool log_cause);
    // Logs "{prefix}{error}" and sets the status "Timeout" or "Error".
    void _report_exception(const std::exception& e, const QString& prefix);
    // An operation that did not do its work: "{failed_prefix}{cause}" as a warning (a tool that
    // ran) or "{not_run_prefix}{why}" as an error (it did not run or timed out), and the final
    // status `status` naming the port's trouble ("Timeout" / "Error" for a tool that never
    // answered), in the error colour.
    void _report_board_failure(const BoardAnswer& answer, const QString& failed_prefix, const QString& not_run_prefix,
                               const QString& status);
    // On Linux, the dialout advice for a port the user may not open.
    void _log_dialout_advice(PortTrouble trouble);
    // The error box after a failed flash: the cause and the one thing to try.
    void _show_flash_failure(const QString& cause, PortTrouble trouble);
    // Posts a new text and colour for esp_status_label.
    void _set_esp_status(const QString& text, const char* color);

    PageContext& m;
    QWidget* page_content_ = nullptr;
};
