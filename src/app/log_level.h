#pragma once
#include <QString>

enum class LogLevel { Info, Success, Warning, Error, Command };

// Colour of the status bar text for a level.
const char* status_color(LogLevel level);
// Colour of a line in the log window for a level.
const char* log_window_color(LogLevel level);
