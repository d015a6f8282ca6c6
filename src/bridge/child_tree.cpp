#include "bridge/child_tree.h"

#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#include <vector>
#else
#include <csignal>
#include <unistd.h>
#endif

ChildTree::ChildTree(QProcess& p, TreeKill how) : p(p), how(how)
{
#ifdef Q_OS_WIN
    job = CreateJobObjectW(nullptr, nullptr);
#else
    // Runs in the child between fork and exec; setpgid is async-signal-safe.
    p.setChildProcessModifier([] { ::setpgid(0, 0); });
#endif
}

ChildTree::~ChildTree()
{
#ifdef Q_OS_WIN
    if (job)
        CloseHandle(static_cast<HANDLE>(job));
#endif
}

void ChildTree::started()
{
    group = p.processId();
#ifdef Q_OS_WIN
    // The child may start its own children before it joins; the bundle's bootloader unpacks
    // itself first, which leaves ample time.
    HANDLE h = OpenProcess(PROCESS_SET_QUOTA | PROCESS_TERMINATE, FALSE, static_cast<DWORD>(group));
    if (h && job) {
        AssignProcessToJobObject(static_cast<HANDLE>(job), h);
        CloseHandle(h);
    }
#endif
}

void ChildTree::end(int grace_ms)
{
#ifdef Q_OS_WIN
    Q_UNUSED(grace_ms);
    end_job();
#else
    if (group > 0) {
        ::kill(static_cast<pid_t>(-group), SIGTERM);
        p.waitForFinished(grace_ms);
        // The group outlives its leader while any member lives; ESRCH when none is left.
        ::kill(static_cast<pid_t>(-group), SIGKILL);
    }
#endif
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished(-1);
    }
}

#ifdef Q_OS_WIN
namespace {
std::wstring image_of(HANDLE process)
{
    wchar_t buf[MAX_PATH * 2];
    DWORD len = MAX_PATH * 2;
    return QueryFullProcessImageNameW(process, 0, buf, &len) ? std::wstring(buf, len) : std::wstring();
}
} // namespace

void ChildTree::end_job()
{
    HANDLE j = static_cast<HANDLE>(job);
    if (!j)
        return;
    if (how == TreeKill::Whole) {
        TerminateJobObject(j, 1);
        return;
    }
    // The job's process list: a header followed by the ids.
    std::vector<ULONG_PTR> buf(1024);
    auto* list = reinterpret_cast<JOBOBJECT_BASIC_PROCESS_ID_LIST*>(buf.data());
    if (!QueryInformationJobObject(j, JobObjectBasicProcessIdList, list, DWORD(buf.size() * sizeof(ULONG_PTR)), nullptr))
        return;
    std::wstring own_image;
    if (HANDLE direct = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(group))) {
        own_image = image_of(direct);
        CloseHandle(direct);
    }
    for (DWORD i = 0; i < list->NumberOfProcessIdsInList; ++i) {
        const DWORD pid = DWORD(list->ProcessIdList[i]);
        HANDLE h = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!h)
            continue;
        const bool server = pid != DWORD(group) && !own_image.empty() && image_of(h) == own_image;
        if (!server)
            TerminateProcess(h, 1);
        CloseHandle(h);
    }
}
#endif
