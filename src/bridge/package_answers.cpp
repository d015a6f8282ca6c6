#include "bridge/package_answers.h"

bool enable_accepted(int exit_code, const QString& output)
{
    return exit_code == 0 || output.toLower().contains(QLatin1String("new state"));
}

bool disable_accepted(int exit_code, const QString& output)
{
    const QString o = output.toLower();
    return exit_code == 0 || o.contains(QLatin1String("new state")) || o.contains(QLatin1String("disabled"));
}

bool reinstall_counted(const QString& output)
{
    return output.toLower().contains(QLatin1String("installed"));
}
