#pragma once

class QWidget;

// Makes `w` blink for `ms` milliseconds (faded and back, four times a second), then shows it as
// before: which phone row or picker a technician's "Identify" was for. Harmless when `w` goes
// away meanwhile; a second blink while one runs only restarts it.
void blink(QWidget* w, int ms = 1500);
