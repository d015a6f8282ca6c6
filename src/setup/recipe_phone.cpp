#include "setup/recipe_phone.h"
#include "bridge/bridge.h"

PhoneCall bridge_phone_call(Bridge& bridge, const Phone& phone, int timeout_s)
{
    return [&bridge, phone, timeout_s](const QStringList& args) { return bridge.run_adb(phone, args, timeout_s); };
}

RecipeTarget recipe_target(const QString& sdk_text, const QString& release)
{
    bool ok = false;
    const int sdk = sdk_text.trimmed().toInt(&ok);
    return RecipeTarget{ok && sdk > 0 ? sdk : 0, release.trimmed()};
}
