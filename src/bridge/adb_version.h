#pragma once
#include <QString>

// The version the saved log names for an adb, from what "adb version" printed:
//   Android Debug Bridge version 1.0.41
//   Version 29.0.6-debian
//   Installed as /usr/lib/android-sdk/platform-tools/adb
// gives "29.0.6-debian, Android Debug Bridge 1.0.41". The release line is the one that tells
// clients apart (every client since 2017 says 1.0.41); an answer in neither shape gives its
// first line, an empty answer an empty text.
QString adb_version_text(const QString& version_output);
