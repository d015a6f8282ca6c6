/*
 * Builds the adb arguments that wake and vibrate a phone, and finds the refusal in a finished
 * command's output; identify_phone runs both commands and logs each non-empty refusal.
 */
#include "device/identify.h"
#include "bridge/answer_lines.h"

QStringList wake_screen_command()
{
    return {QStringLiteral("shell"), QStringLiteral("input"), QStringLiteral("keyevent"), QStringLiteral("KEYCODE_WAKEUP")};
}

QStringList vibrate_command(int sdk)
{
    if (sdk >= 31)
        return {QStringLiteral("shell"), QStringLiteral("cmd"), QStringLiteral("vibrator_manager"), QStringLiteral("synced"),
                QStringLiteral("-f"), QStringLiteral("oneshot"), QStringLiteral("1000")};
    return {QStringLiteral("shell"), QStringLiteral("cmd"), QStringLiteral("vibrator"), QStringLiteral("vibrate"),
            QStringLiteral("-f"), QStringLiteral("1000")};
}

QString identify_refusal(const ProcessResult& r)
{
    // Error text is put first, so its line is preferred over standard output; the exit code counts
    // only when neither holds a line.
    const QStringList lines = answer_lines(r.stderr_text) + answer_lines(r.stdout_text);
    if (!lines.isEmpty())
        return lines.first();
    if (r.exit_code != 0)
        return QStringLiteral("exit status %1").arg(r.exit_code);
    return {};
}
