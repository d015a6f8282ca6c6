#pragma once
#include <QString>

// Where one step of an install run stands, as its row in the wizard or the rack shows it.
enum class StepState { Pending, Working, Done, Failed, Warning, Ready, Stopped };

// The word its row shows: "Pending", "Working...", "Done", "Failed", "Warning", "Ready",
// "Stopped".
QString step_state_text(StepState state);
