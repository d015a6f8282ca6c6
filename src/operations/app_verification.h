#pragma once
#include <QString>
#include <functional>

class Bridge;
class Phone;

// Android's check of apps installed over adb, off while a launcher or a backup is installed
// (it holds an install for a prompt on the phone) and on again after. Worker tasks only.
// Off: both settings in turn; a refusal skips the rest, the runner has logged a failure and the
// caller goes on.
void disable_app_verification(Bridge& bridge, const Phone& phone);
// On again. A phone that left halfway keeps installing unchecked, so a failure is told:
// "Install verification could not be switched back on", through `warn`, else as a log warning.
void enable_app_verification(Bridge& bridge, const Phone& phone, const std::function<void(const QString&)>& warn = {});
