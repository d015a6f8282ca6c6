#pragma once
#include "bridge/host_system.h"
#include "bridge/phone.h"
#include "bridge/process_runner.h"

#include <QSet>

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

class BrenvoManager;

// The Android Debug Bridge runner, downloads, the release catalog and the platform tools.
class Bridge {
public:
    explicit Bridge(BrenvoManager& m) : m(m) {}

    // ---- the bridge runner ----------------------------------------------------------------
    QString get_adb_path() const;
    void check_adb();
    // A command for `phone`, sent as "adb -s {serial} ..." or, for a phone whose serial another
    // listed phone shares, "adb -t {transport id} ..." (the logged line shows it). Throws
    // ToolNotFound("ADB not found"), CommandTimeout, CommandFailed, and PhoneGone once the phone
    // has left: no longer listed as "device" by the latest poll, or named "not found" / "offline"
    // (or "no device with transport id") by adb. The first command to find it gone logs
    // "Stopped: phone {serial} was disconnected"; from then on every command of the same operation throws without running.
    ProcessResult run_adb(const Phone& phone, const QStringList& args, int timeout_s = 60);
    // A read whose answer counts only when the command ran and exited 0 (a phone gone answers
    // "no devices/emulators found" with status 1); its combined output, absent otherwise. Never
    // throws.
    std::optional<QString> read_answer(const Phone& phone, const QStringList& args);
    // A host command that names no phone ("connect", "version").
    ProcessResult run_adb_host(const QStringList& args, int timeout_s = 60);
    // Set by every device poll: the names (Phone) of the entries listed in the state "device",
    // and their transport ids. A phone named by its transport id stays ready while that
    // connection is listed, whatever name the listing gives it now (its twin left or came).
    void set_ready_serials(const QStringList& serials, const QStringList& transport_ids = {});
    // Looks at what a bridge command printed for a second adb server of another version on this
    // computer; the first one seen is logged as a warning, once per run. Any thread.
    void notice_server_mismatch(const ProcessResult& result);

    // A device-poll turn while adb is missing: looks for it again (the tools folder, then PATH)
    // and takes up one that appeared since (adb_ready, its server, its version). Logs once what
    // it found. True when adb is ready now. Worker tasks only (it runs adb).
    bool take_up_adb();
    // Runs "adb version" at `adb_path` unless it was read for that path already; silent, like the
    // poll's listing. Worker tasks only; the saved log's header takes what it read.
    void read_adb_version(const QString& adb_path);
    // What "adb version" said for `adb_path` (adb_version.h); empty when it was not read.
    QString adb_version(const QString& adb_path) const;
    // The computer's kind for advice texts, found once (host_system.h). Any thread.
    HostKind host() const;

    // ---- downloads and the release catalog -------------------------------------------------
    // Saves `url` as `dest_path`; false (and "Download failed: {error}" logged) on any failure,
    // in which case no file is left at `dest_path`. Blocks: worker tasks only. `desc` names the
    // download for the reader of the code ("ADB", "APK", ...). `progress_callback` gets the
    // percentage once per block, only when the server announced the length.
    bool download_file(const QString& url, const QString& dest_path, const QString& desc,
                       const std::function<void(double)>& progress_callback = {});
    // The release catalog's newest versions (blocking; fallbacks on any failure).
    QString get_latest_firmware_version() const;
    std::optional<QString> get_latest_apk_version() const;
    std::optional<QString> get_latest_normal_apk_version() const;
    // Every version on the listing, newest first; empty on any failure.
    QStringList get_all_apk_versions() const;
    QStringList get_all_normal_apk_versions() const;
    // Worker task: fetches both lists into sa_versions / normal_versions, then posts the menus.
    void _fetch_all_versions();

    // ---- platform tools ----------------------------------------------------------------------
    // One platform-tools attempt on the calling worker thread; adb_ready tells the outcome.
    // Attempts from several threads run one after the other.
    void _download_adb_sync();
    // Worker task started by initial_setup and by "Retry download": one attempt with the
    // progress row and a closing line; a failure is followed by what else works.
    void _auto_download_adb();
    // True while an attempt runs; true after one failed until the next starts (the phone panel's
    // advice and "Retry download").
    bool adb_download_running() const { return adb_download_running_; }
    bool adb_download_failed() const { return adb_download_failed_; }
    // How to get adb without the internet (two lines, host_system.h).
    QString adb_advice() const;

private:
    BrenvoManager& m;
    std::mutex adb_download_mutex_;
    std::atomic<bool> adb_download_running_{false};
    std::atomic<bool> adb_download_failed_{false};
    std::atomic<bool> adb_found_logged_{false};
    mutable std::mutex version_mutex_;
    QString version_path_; // the adb whose version was read (or is being read)
    QString version_text_;
    mutable std::once_flag host_once_;
    mutable HostKind host_ = HostKind::Other;
    bool is_listed_ready(const Phone& phone) const;
    [[noreturn]] void stop_operation(const Phone& phone);

    mutable std::mutex ready_mutex_;
    std::optional<QSet<QString>> ready_serials_;
    QSet<QString> ready_transports_;
    std::atomic<bool> server_mismatch_logged_{false};
};
