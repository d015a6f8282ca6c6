#pragma once
// Timing of the steps before the window's first frame, to find what makes the window late.
// Off unless asked for with QT_LOGGING_RULES="brenvo.startup.debug=true": then each step logs
// one debug line "start-up step: NAME 12.34 ms" when it ends (the start-up benchmark reads them).
// Off, a step costs one look at the category's switch: no clock is read, nothing is written.
#include <QElapsedTimer>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lc_startup)

// The steps of one stretch of start-up code, one after the other: next() ends the step running
// and starts the named one; end() (or the destructor) ends the last.
class StartupSteps {
public:
    StartupSteps() = default;
    ~StartupSteps() { end(); }
    StartupSteps(const StartupSteps&) = delete;
    StartupSteps& operator=(const StartupSteps&) = delete;

    void next(const char* name);
    void end();

private:
    const char* name_ = nullptr; // the step running, when timing is on
    QElapsedTimer clock_;
};
