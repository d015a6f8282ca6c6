// Finding and running the flashing tool.
#include "app/brenvo_manager.h"
#include "coinbox/coinbox_page.h"
#include "bridge/tool_run.h"
#include "coinbox/esptool_output.h"

QString CoinboxPage::get_esptool_path() const
{
    return find_tool(m.esptool_dir, esptool_file_name());
}

bool CoinboxPage::check_esptool()
{
    m.esptool_ready = !get_esptool_path().isEmpty();
    return m.esptool_ready;
}

ProcessResult CoinboxPage::run_esptool(const QStringList& args, int timeout_s,
                                       const std::function<void(const QByteArray&)>& on_output)
{
    const QString path = get_esptool_path();
    if (path.isEmpty())
        throw ToolNotFound("ESPTool not found");
    m.log(QStringLiteral("$ esptool ") + args.join(QLatin1Char(' ')), LogLevel::Command);
    const int timeout_ms = timeout_s * m.timings.esptool_timeout_unit_ms;
    ProcessResult r = run_tool_logged(*m.bridge, [&] {
        // A one-file bundle runs as two processes: a time-out ends both, or the second one
        // keeps the port (child_tree.h).
        return on_output ? run_process_streaming(path, args, timeout_ms, on_output, TreeKill::Whole)
                         : run_process(path, args, timeout_ms, TreeKill::Whole);
    });
    // Colour codes would hide the texts the operations look for; see esptool_output.h.
    r.stdout_text = strip_escape_sequences(r.stdout_text);
    r.stderr_text = strip_escape_sequences(r.stderr_text);
    return r;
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
