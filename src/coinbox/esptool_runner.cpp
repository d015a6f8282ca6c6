// Finding and running the flashing tool.
#include "ui/page_context.h"
#include "coinbox/coinbox_page.h"
#include "operations/board.h"

QString CoinboxPage::get_esptool_path() const
{
    return esptool_path(*m.services);
}

bool CoinboxPage::check_esptool()
{
    m.esptool_ready = !get_esptool_path().isEmpty();
    return m.esptool_ready;
}

ProcessResult CoinboxPage::run_esptool(const QStringList& args, int timeout_s,
                                       const std::function<void(const QByteArray&)>& on_output)
{
    return ::run_esptool(*m.bridge, *m.services, args, timeout_s, on_output);
}

void CoinboxPage::check_esptool_version()
{
    if (!m.esptool_ready)
        return;
    // On a worker task: a one-file bundle unpacks itself on every run, and a hung tool would
    // hold the window for the whole time-out. The log line is the only result.
    m.run_task([this] {
        try {
            const ProcessResult r = run_esptool({QStringLiteral("version")});
            if (r.exit_code != 0)
                return;
            const QString version = r.stdout_text.trimmed().section(QLatin1Char('\n'), 0, 0);
            m.esptool_version.set(version);
            m.log(QStringLiteral("esptool ready: %1").arg(version), LogLevel::Success);
        } catch (const std::exception&) {
            // The runner has logged what went wrong.
        }
    });
}
