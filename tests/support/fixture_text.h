#pragma once
#include <QString>

// The text of a reference output under tests/fixtures/ ("android/df-data.android14.txt").
// Line ends are normalised the way the bridge runner normalises them. A missing file ends the test.
QString fixture_text(const QString& relative_path);
