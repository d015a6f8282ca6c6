#pragma once
#include <QString>

// An Android package id ("com.example.app"): letters, digits and underscores in at least two
// dot-separated parts, each starting with a letter. Anything else never reaches the phone's shell.
bool is_valid_package_name(const QString& name);
// `text` as one word for the phone's shell, safe from its expansions ("$", spaces, quotes).
QString shell_quoted(const QString& text);
