#pragma once
// Ending a timed-out child together with the processes it started.
//
// esptool's release binaries are one-file bundles that run as two processes on Linux and macOS:
// killing only the direct child leaves the unpacked one holding the serial port (and its lock),
// so every next operation finds the port busy. The child therefore starts in a process group of
// its own (a job object on Windows), and a time-out ends the whole group.
#include <QtGlobal>

class QProcess;

// Which of the child's descendants a time-out ends.
enum class TreeKill {
    // Every process the child started (esptool and its unpacked second process).
    Whole,
    // All but a server the command started for later commands (adb's server, which takes every
    // phone's commands). On POSIX the server has left the group by its own setsid(); on Windows,
    // other processes of the same program as the direct child are spared.
    SpareServers,
};

class ChildTree {
public:
    // Prepares `p` (before it is started) to run in a group of its own.
    ChildTree(QProcess& p, TreeKill how);
    ~ChildTree();
    ChildTree(const ChildTree&) = delete;
    ChildTree& operator=(const ChildTree&) = delete;

    // Call once the child has started: remembers its group (joins it to the job on Windows).
    void started();
    // Asks the child to end, gives it `grace_ms`, then kills what is left of the group and reaps
    // the direct child.
    void end(int grace_ms = 1500);

private:
    QProcess& p;
    TreeKill how;
    qint64 group = 0; // POSIX: the process group (the child's pid)
#ifdef Q_OS_WIN
    void* job = nullptr;
    void end_job();
#endif
};
