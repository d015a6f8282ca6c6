/*
 * Two separate mappings from level to colour string: the first uses palette constants and gives
 * Command the same colour as Info, the second gives each of the five levels its own.
 */
#include "app/log_level.h"
#include "ui/palette.h"

const char* status_color(LogLevel level)
{
    switch (level) {
    case LogLevel::Success: return SUCCESS_COLOR;
    case LogLevel::Warning: return WARNING_COLOR;
    case LogLevel::Error: return ERROR_COLOR;
    case LogLevel::Info:
    case LogLevel::Command: break;
    }
    return TEXT_SECONDARY;
}

const char* log_window_color(LogLevel level)
{
    switch (level) {
    case LogLevel::Success: return "#4caf50";
    case LogLevel::Warning: return "#ff9800";
    case LogLevel::Error: return "#f44336";
    case LogLevel::Command: return "#64b5f6";
    case LogLevel::Info: break;
    }
    return "#ffffff";
}
