// The Coinbox page in its installed form: starting values, the firmware section through
// download and re-download, picking another file, and the driver window.
#include "coinbox/coinbox_bench.h"
#include "support/test_http_server.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
// The path on the test server under which the firmware image is served. The tests set a body or a
// 404 for it and count its requests, so it has to match the path the page asks for.
const QByteArray FIRMWARE = "/programs/firmware/brenvo_coinslot_wifi_v2.0.1.bin";

// Gives an empty array when the file cannot be opened, so comparing the result with expected
// non-empty content also fails if the file is missing.
QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the file or truncates an existing one; empty data is enough to make a port entry that a
// folder scan can find. A failed open is reported through QVERIFY as a failure of the running
// test.
void write(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Searches all descendants of root and returns the first button whose text matches exactly, icon
// characters and double spaces included, or nullptr if there is none.
QPushButton* button(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}
} // namespace

// Each test builds its own CoinboxBench, sets up files and prepared answers, starts it, drives the
// page and then checks widgets, log, dialogs and disk. The HTTP server is shared by all tests, so
// a body, a status or a hit count left by one is still there for the next. Tests that download
// therefore set their own response first and compare hit counts with a baseline.
class TestCoinboxPage : public QObject {
    Q_OBJECT
    TestHttpServer site;

    // Waits for the firmware section to show `status`.
    static bool firmware_shows(CoinboxBench& b, const QString& status)
    {
        return b.t.wait_for([&] { return b.page().firmware_status_label->text() == status; });
    }

private slots:
    // A failure here makes Qt Test skip all the test functions, so none of them runs against a
    // server that did not come up.
    void initTestCase() { QVERIFY2(site.ok(), qPrintable(site.error())); }

    void starting_values_and_settings_boxes()
    {
        CoinboxBench b;
        QVERIFY(b.start());
        CoinboxPage& p = b.page();
        QVERIFY(!p.no_esptool_frame);
        QCOMPARE(p.esp_baud_combo->currentText(), QString("460800 (Default)"));
        QCOMPARE(p.esp_flash_mode->currentText(), QString("DIO"));
        QCOMPARE(p.esp_flash_freq->currentText(), QString("40m"));
        QVERIFY(p.esp_erase_before->isChecked());
        // The getters return what the tool needs rather than what the box shows: "460800
        // (Default)" becomes "460800" and "DIO" becomes "dio".
        QCOMPARE(p.get_baud_rate(), QString("460800"));
        QCOMPARE(p.get_flash_mode(), QString("dio"));
        QCOMPARE(p.firmware_version_label->text(), QString("Latest: v2.0.1"));
        QVERIFY(b.t.log_messages().contains("esptool ready: esptool.py v4.11.0"));
        // Typed text goes through the same reading as a listed item.
        p.esp_port_combo->setCurrentText("COM7 - USB-SERIAL CH340");
        // Only the part before the separator counts as the port, so "COM7 - USB-SERIAL CH340"
        // yields "COM7".
        QCOMPARE(p.get_selected_port().value(), QString("COM7"));
        p.esp_flash_mode->setCurrentText("qout");
        QCOMPARE(p.get_flash_mode(), QString("qout"));
        // Every button the page offers is there, once.
        for (const QString text : {"\u21BB", "Detect", "\u2B07  Download", "\u21BB  Re-download", "Browse...",
                                   "\u26A1  Flash Firmware", "Factory Reset", "Reset", "Info", "USB Drivers"})
            QVERIFY2(button(b.t.window.get(), text), qPrintable(text));
    }

    void the_boards_bridge_comes_first_and_is_chosen()
    {
        CoinboxBench b;
        // A laptop's ports around the board: a serial port, a modem and an Arduino, which the
        // folder listing may yield in any order; only the board sits behind a CP2102.
        for (const char* name : {"ttyS0", "ttyACM0", "ttyUSB1"})
            write(QDir(b.board.devDir()).filePath(name), "");
        QFile::setPermissions(QDir(b.board.devDir()).filePath("ttyS0"), QFile::ReadOwner | QFile::WriteOwner);
        // Supplies the USB identities through the settings, so the result does not depend on the
        // hardware of the machine running the test. ttyS0 gets no entry, like a port that is not
        // on USB.
        const auto ids = [](Settings& s) {
            s.serial_usb_ids = QHash<QString, UsbSerialId>{
                {"ttyUSB0", {0x10C4, 0xEA60, "CP2102 USB to UART Bridge Controller"}},
                {"ttyUSB1", {0x2341, 0x0043, "Arduino Uno"}},
                {"ttyACM0", {0x8087, 0x0aaa, "Modem"}}};
        };
        QVERIFY(b.start("4.11.0", 1000, "http://127.0.0.1:9", ids, 4));
        const QComboBox* box = b.page().esp_port_combo;
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(box->currentText(), b.board.port() + " \u2014 CP2102 USB to UART Bridge Controller");
        // The box shows the entry from its start (the path), the whole of it in the tip.
        QCOMPARE(box->lineEdit()->cursorPosition(), 0);
        QCOMPARE(box->toolTip(), box->currentText());
        // Starts at index 1 because entry 0 was checked above. fileName() keeps everything after
        // the last slash, so the comparison also proves that these entries carry no description,
        // even though ttyUSB1 and ttyACM0 have one in the settings.
        QStringList rest;
        for (int i = 1; i < box->count(); ++i)
            rest << QFileInfo(box->itemText(i)).fileName();
        // The rest keep the scan's grouping: ttyUSB*, ttyACM*, then ttyS*.
        QCOMPARE(rest, (QStringList{"ttyUSB1", "ttyACM0", "ttyS0"}));

        // The tool gets the port's name alone.
        b.page().detect_esp32();
        QVERIFY(b.settle());
        // Comparing the whole list also rules out a second call. Detection runs at 115200, not at
        // the 460800 selected by default for the page.
        QCOMPARE(b.board.calls(), QStringList{"--port " + b.board.port() + " --baud 115200 flash_id"});
    }

    void port_refresh_replaces_the_list()
    {
        CoinboxBench b;
        QVERIFY(b.start());
        // Opening for writing creates the file, and its name in the device folder is enough for
        // the scan to count it as a second port.
        QFile(QDir(b.board.devDir()).filePath("ttyACM0")).open(QIODevice::WriteOnly);
        // Text typed by hand must not survive a refresh: the selection goes back to the board's
        // port.
        b.page().esp_port_combo->setCurrentText("COM3");
        b.page().refresh_esp_ports();
        QCOMPARE(b.page().esp_port_combo->count(), 2);
        QCOMPARE(b.page().get_selected_port().value(), b.board.port());
        QCOMPARE(b.t.log_messages().last(), QString("Found 2 serial port(s)"));
        QFile::remove(QDir(b.board.devDir()).filePath("ttyACM0"));
        b.board.unplugPort();
        b.page().refresh_esp_ports();
        QCOMPARE(b.page().esp_port_combo->count(), 0);
        // With nothing found the getter returns no value, so neither the typed COM3 nor the
        // unplugged port lingers as a selection.
        QVERIFY(!b.page().get_selected_port());
        QCOMPARE(b.t.log_messages().last(), QString("No serial ports found"));
    }

    void download_fills_the_firmware_section()
    {
        site.set_file(FIRMWARE, "firmware v2.0.1");
        CoinboxBench b;
        QVERIFY(b.start("4.11.0", 1000, site.base_url()));
        QVERIFY(firmware_shows(b, "Not downloaded"));
        // isHidden() reports the button's own hidden state, whereas isVisible() would also depend
        // on whether its parents are shown. The two buttons swap places once the file exists.
        QVERIFY(!b.page().firmware_btn->isHidden());
        QVERIFY(b.page().redownload_firmware_btn->isHidden());
        b.page().firmware_btn->click();
        QVERIFY(firmware_shows(b, "Downloaded"));
        QVERIFY(b.page().firmware_btn->isHidden());
        QVERIFY(!b.page().redownload_firmware_btn->isHidden());
        QCOMPARE(b.page().esp_firmware_path->text(), QFileInfo(b.t.app->firmware_path).absoluteFilePath());
        QCOMPARE(read(b.t.app->firmware_path), QByteArray("firmware v2.0.1"));
        // The label may change before the job has fully wound down, so the busy flag and the log
        // are read only after settling.
        QVERIFY(b.settle());
        QVERIFY(!b.t.app->is_busy);
        const QStringList log = b.t.log_messages();
        // Cuts off the startup messages and compares the rest in full, so an extra message after
        // the download would fail too.
        QCOMPARE(log.mid(log.indexOf("Downloading firmware v2.0.1...")),
                 (QStringList{"Downloading firmware v2.0.1...", "Firmware downloaded!"}));
    }

    void failed_download_says_so()
    {
        site.set_status(FIRMWARE, 404);
        CoinboxBench b;
        QVERIFY(b.start("4.11.0", 1000, site.base_url()));
        b.page().download_firmware();
        QVERIFY(b.t.wait_for_log("Failed to download firmware"));
        QVERIFY(b.settle());
        QVERIFY(!b.t.app->is_busy);
        // A failed first download must leave nothing at the final path, where it could be taken
        // for a finished file.
        QVERIFY(!QFile::exists(b.t.app->firmware_path));
    }

    void redownload_that_fails_keeps_the_old_file()
    {
        site.set_status(FIRMWARE, 404);
        CoinboxBench b;
        // Written before start() so that the page finds the firmware already present and offers
        // the re-download button.
        write(QDir(b.t.dir.path()).filePath("brenvo_coinslot_wifi_v2.0.1.bin"), "old firmware");
        QVERIFY(b.start("4.11.0", 1000, site.base_url()));
        QVERIFY(firmware_shows(b, "Downloaded"));
        // The answer is queued before the click, because the question is asked while the click is
        // being handled.
        b.t.dialogs->answer_yes_no(true);
        b.page().redownload_firmware_btn->click();
        QVERIFY(b.settle());
        QCOMPARE(b.t.dialogs->shown().last().title, QString("Re-download Firmware"));
        QCOMPARE(b.t.dialogs->shown().last().text, QString("Download latest firmware v2.0.1?"));
        const QStringList log = b.t.log_messages();
        QVERIFY(log.contains("Downloading firmware..."));
        QVERIFY(log.last().startsWith("Download failed: "));
        QCOMPARE(read(b.t.app->firmware_path), QByteArray("old firmware"));
        // The trailing wildcard also matches names with an added suffix, so a partial download
        // left beside the old file would show up here.
        QCOMPARE(QDir(b.t.dir.path()).entryList({"brenvo_coinslot_wifi*"}), QStringList{"brenvo_coinslot_wifi_v2.0.1.bin"});
        QVERIFY(!b.t.app->is_busy);

        // A re-download that arrives replaces the file; a declined one does nothing.
        site.set_file(FIRMWARE, "new firmware");
        b.t.dialogs->answer_yes_no(true);
        b.page().redownload_firmware();
        // Success here also shows that set_file() lifts the 404 set at the start of the test.
        QVERIFY(b.t.wait_for_log("Firmware downloaded!"));
        QVERIFY(b.settle());
        QCOMPARE(read(b.t.app->firmware_path), QByteArray("new firmware"));
        // The counter already includes the earlier requests, so declining is checked as no change
        // from this value, not as zero.
        const int hits = site.hits(FIRMWARE);
        b.t.dialogs->answer_yes_no(false);
        b.page().redownload_firmware();
        QVERIFY(b.settle());
        QCOMPARE(site.hits(FIRMWARE), hits);
        QVERIFY(!b.t.app->is_busy);
    }

    void downloads_refuse_while_busy()
    {
        site.set_file(FIRMWARE, "x");
        CoinboxBench b;
        QVERIFY(b.start("4.11.0", 1000, site.base_url()));
        const int hits = site.hits(FIRMWARE);
        // Set by hand to stand for another job in progress; both download entry points must then
        // return without a request.
        b.t.app->is_busy = true;
        b.page().download_firmware();
        b.page().redownload_firmware();
        QVERIFY(b.settle());
        QCOMPARE(site.hits(FIRMWARE), hits);
        QVERIFY(b.t.dialogs->shown().isEmpty()); // not even the question
        // A refused download must leave the flag set, since it belongs to the job that is still
        // running.
        QVERIFY(b.t.app->is_busy);
        b.t.app->is_busy = false;
    }

    void browse_replaces_the_file_field_only_when_chosen()
    {
        CoinboxBench b;
        QVERIFY(b.start());
        b.page().esp_firmware_path->setText("/some/where.bin");
        // No file answer has been queued yet, so the dialog comes back without a choice and the
        // field keeps its text.
        b.page().browse_firmware(); // cancelled
        QCOMPARE(b.page().esp_firmware_path->text(), QString("/some/where.bin"));
        b.t.dialogs->answer_files({"/picked/custom.bin"});
        b.page().browse_firmware();
        QCOMPARE(b.page().esp_firmware_path->text(), QString("/picked/custom.bin"));
        QCOMPARE(b.t.dialogs->shown().last().title, QString("Select Firmware File"));
    }

    void driver_window_opens_the_two_pages()
    {
        CoinboxBench b;
        QVERIFY(b.start());
        // The window is opened afresh on each pass, because choosing a driver closes it.
        for (const QString text : {"CH340/CH341 Driver", "CP2102 Driver (Silicon Labs)"}) {
            b.page().show_driver_downloads();
            auto* win = b.t.window->findChild<QDialog*>("usb_drivers_window");
            QVERIFY(win && win->isVisible());
            QCOMPARE(win->windowTitle(), QString("USB Drivers"));
            button(win, text)->click();
            // Waits until the dialog is no longer a child of the main window, not merely hidden;
            // otherwise the next pass could find the old one by the same object name.
            QVERIFY(b.t.wait_for([&] { return !b.t.window->findChild<QDialog*>("usb_drivers_window"); }));
        }
        // The bench records the links in click order, CH340 first. They point at the loopback
        // address, so the test needs no outside site.
        QCOMPARE(b.t.dialogs->opened_urls(),
                 (QStringList{"http://127.0.0.1:9/downloads/CH341SER_EXE.html",
                              "http://127.0.0.1:9/developers/usb-to-uart-bridge-vcp-drivers"}));
    }
};

// Provides main() with an application object and runs the private slots in the order they are
// declared.
QTEST_MAIN(TestCoinboxPage)
#include "test_coinbox_page.moc"
