#pragma once
#include "bridge/process_runner.h"

#include <functional>

class Bridge;

// One child of a tool runner (adb, esptool): a time-out is logged "Command timed out", a child that
// could not be started "Error: {error}"; both are raised again for the caller to report.
ProcessResult run_tool_logged(Bridge& bridge, const std::function<ProcessResult()>& run);
