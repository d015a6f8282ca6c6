/*
 * The kinds of log entry, which select its name and colours.
 */
#pragma once
#include <QString>

enum class LogLevel { Info, Success, Warning, Error, Command };
