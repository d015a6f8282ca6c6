/*
 * Maps a step's state to its row's word; the switch has no default, so compilers can warn about an
 * unhandled enumerator, and a value outside the enum reads "Pending".
 */
#include "setup/step_state.h"

QString step_state_text(StepState state)
{
    switch (state) {
    case StepState::Working:
        return QStringLiteral("Working...");
    case StepState::Done:
        return QStringLiteral("Done");
    case StepState::Failed:
        return QStringLiteral("Failed");
    case StepState::Warning:
        return QStringLiteral("Warning");
    case StepState::Ready:
        return QStringLiteral("Ready");
    case StepState::Stopped:
        return QStringLiteral("Stopped");
    case StepState::Pending:
        break;
    }
    return QStringLiteral("Pending");
}
