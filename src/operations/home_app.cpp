#include "operations/home_app.h"
#include "bridge/bridge.h"
#include "bridge/launcher_app.h"
#include "bridge/package_answers.h"

HomeApp read_home_app(Bridge& bridge, const Phone& phone)
{
    const QString resolved = bridge
                                 .run_adb(phone, {"shell", "cmd", "package", "resolve-activity", "-a",
                                                  "android.intent.action.MAIN", "-c", "android.intent.category.HOME"})
                                 .stdout_text;
    // A phone whose home apps are all disabled resolves to the system's fallback screen: there is
    // no home app to look up in the dump then.
    if (resolves_to_fallback_home(resolved))
        return {HomeKind::NoHome, QString()};
    QString package = home_package_from_resolve(resolved);
    if (package.isEmpty())
        package = home_package_from_dump(bridge.run_adb(phone, {"shell", "dumpsys", "package", "r", "home"}).stdout_text);
    return {home_kind(package), package};
}

HomeSettingAnswer make_launcher_home(Bridge& bridge, const Phone& phone)
{
    ProcessResult answer;
    try {
        answer = bridge.run_adb(phone, launcher_cmd::make_home());
    } catch (const std::exception& e) {
        return {HomeSetting::NotRun, error_text(e)};
    }
    if (!home_activity_set(answer))
        return {HomeSetting::Refused, refusal_reason(answer)};
    return {HomeSetting::Set, QString()};
}
