#pragma once
#include "bridge/judged_command.h"

#include <QString>

class PageContext;
class Phone;

// Brings `package` back: "pm enable" ("Enabled: {package}"), and when the phone refuses that,
// "pm install-existing" (an app removed for the user comes back that way, "Reinstalled:
// {package}"), judged and logged as `reinstall` says; when both fail, the enable's own refusal
// is the reason given. `reinstall` brings the judge and the failure prefixes; the command and its
// done line are filled in here. Throws what the runner throws for the enable.
void enable_or_reinstall(PageContext& m, const Phone& phone, const QString& package, JudgedCommand reinstall);
