#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

inline constexpr const char* APP_NAME = "Brenvo Device Manager";
inline constexpr const char* APP_VERSION = "3.0.0";
// The name of the installed program, its per-user data folder and its icon.
inline constexpr const char* APP_ID_NAME = "brenvo-device-manager";
// The menu entry's id (its .desktop file name without the extension) and the AppStream id.
inline constexpr const char* APP_DESKTOP_ID = "com.halvencor.BrenvoDeviceManager";

// A serial port's USB identity, as the system reports it for a USB-serial bridge.
struct UsbSerialId {
    quint16 vendor = 0;
    quint16 product = 0;
    QString description; // "CP2102 USB to UART Bridge Controller"; may be empty
};

// Everything that differs between the shipped program, the demo and the tests.
// The shipped program uses the compiled defaults below; it reads no command line,
// configuration file or environment variable (other than PATH for finding tools).
struct Settings {
    QString app_author = QStringLiteral("Halvencor Labs");
    QString product_site_url = QStringLiteral("https://brenvo.halvencor.com");
    QString platform_tools_site_url = QStringLiteral("https://dl.google.com");
    QString esptool_site_url = QStringLiteral("https://github.com");
    QString store_site_url = QStringLiteral("https://play.google.com");
    QString store_image_url = QStringLiteral("https://play-lh.googleusercontent.com");
    // The USB-to-serial driver pages of the CH340/CH341 and CP210x makers.
    QString ch340_driver_site_url = QStringLiteral("https://www.wch-ic.com");
    QString cp210x_driver_site_url = QStringLiteral("https://www.silabs.com");

    // Empty: decided at start (app/data_dir.h): the folder that holds the program when it may
    // write there, else the per-user data folder. Tests and the demo point it elsewhere.
    QString base_dir;
    // The installed package's build: keeps its files in the per-user data folder, never next to
    // the program (set by the BRENVO_PACKAGED build option).
    bool packaged = false;
    // Empty: the folder that holds the program's read-only data files.
    QString asset_dir;
    // Empty: the running system ("Windows", "Darwin", "Linux"). Tests may pretend another one.
    QString system_name;
    // Empty: the machine architecture as the platform reports it.
    QString machine;
    // Empty: "/dev", where serial ports are looked for on macOS and Linux. The demo and the
    // tests keep simulated ports in a folder of their own.
    QString serial_dev_dir;
    // Absent: the USB ids of the serial ports as Qt Serial Port reads them from the system. The
    // demo and the tests give their simulated ports ids here, keyed by port name ("ttyUSB0").
    std::optional<QHash<QString, UsbSerialId>> serial_usb_ids;
    // Empty: "/etc/os-release", which tells a Debian or Ubuntu computer (for the package names
    // in the advice on getting adb). Tests point it at a file of their own.
    QString os_release_path;
    // Extra CA certificates (PEM files) trusted for HTTPS on top of the system ones; tests only.
    QStringList extra_ca_files;
};

// Every wait of the program in one place so the tests can shorten them.
struct Timings {
    int initial_setup_ms = 500;
    int first_poll_ms = 2000;
    int poll_period_ms = 5000;
    int devices_timeout_ms = 5000;
    int start_server_timeout_ms = 10000;
    int connect_attempts = 10;
    int connect_retry_ms = 2000;
    int listing_timeout_ms = 10000;
    int download_timeout_ms = 300000;
    // Multiplies every bridge time-out given in seconds by a caller (1000 = seconds as given).
    int adb_timeout_unit_ms = 1000;
    // The same for the flashing tool's time-outs.
    int esptool_timeout_unit_ms = 1000;
    // Pauses inside operations (the wizards' 2 s wait, the 2 s device-owner re-check).
    int settle_ms = 2000;
    // APK installs a rack of phones runs at once; the others wait for a slot. Many parallel
    // installs through one bridge share one USB bus and time out on a real hub.
    int install_slots = 3;
    // Pause after each package an icon pass looked up on the store's web site.
    int icon_pause_ms = 200;
};

// Operating-system facts, overridable through Settings.
QString platform_system(const Settings& s);
QString platform_machine(const Settings& s);
