#pragma once
// Colours and font sizes of the whole program. Pages name colours by constant, never by value.

inline constexpr const char* ACCENT_COLOR = "#2F649C";
inline constexpr const char* ACCENT_HOVER = "#3A75B5";
inline constexpr const char* WHITE = "#F7F7F7";
inline constexpr const char* LIGHT_GRAY = "#F5F5F5";
inline constexpr const char* CARD_BG = "#FFFFFF";
inline constexpr const char* BORDER_COLOR = "#E0E0E0";
inline constexpr const char* TEXT_PRIMARY = "#212121";
inline constexpr const char* TEXT_SECONDARY = "#757575";
inline constexpr const char* TEXT_HINT = "#9E9E9E";
inline constexpr const char* SUCCESS_COLOR = "#4CAF50";
inline constexpr const char* ERROR_COLOR = "#F44336";
inline constexpr const char* WARNING_COLOR = "#FF9800";
inline constexpr const char* NAV_BG = "#3C3C3C";
inline constexpr const char* NAV_TAB_INACTIVE = "#3C3C3C";
inline constexpr const char* NAV_TAB_ACTIVE = "#2F649C";
inline constexpr const char* NAV_TAB_HOVER = "#505050";
inline constexpr const char* NAV_TEXT = "#AAAAAA";
inline constexpr const char* NAV_TEXT_ACTIVE = "#FFFFFF";

// Device indicator colours in the navigation bar.
inline constexpr const char* INDICATOR_CONNECTED = "#69F0AE";
inline constexpr const char* INDICATOR_NO_DEVICE = "#FF6B6B";

// Every text uses this family; the log alone uses the monospaced one.
inline constexpr const char* UI_FONT_FAMILY = "Segoe UI";
inline constexpr const char* LOG_FONT_FAMILY = "Consolas";
