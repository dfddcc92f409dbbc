/*
 * Runs a program under the Win32 debug API and calls a handler each time one of its threads
 * reaches a chosen export. Breakpoints are queued first; Start then makes a worker thread, and
 * Loop on that thread creates the process, plants the breakpoints at the loader's first stop and
 * answers debug events until the process exits. The worker fills pi_ and startedOk_ before it sets
 * started_, and Start reads them only after waiting for that event. Handlers run on the worker
 * thread, not on the test's. Addresses and registers are 32-bit throughout.
 */
#include "debugger.h"

#include <map>

namespace testsupport {

DWORD HeldCall::Arg(int i) const
{
    DWORD value = 0;
    // The return address fills the slot at esp, so argument 0 is at esp + 4 and argument 2 at esp
    // + 12.
    Read(esp + 4 + 4 * (DWORD)i, &value, sizeof value);
    return value;
}

bool HeldCall::Read(DWORD address, void* buffer, DWORD size) const
{
    SIZE_T got = 0;
    // A short read counts as a failure, so callers need not check how much arrived.
    return ReadProcessMemory(process, (LPCVOID)(ULONG_PTR)address, buffer, size, &got) &&
           got == size;
}

std::string HeldCall::String(DWORD address) const
{
    std::string s;
    // Read byte by byte, so a string that ends just before unreadable memory still comes back
    // whole. A null address gives an empty string, and a failed read ends the string at what was
    // gathered so far.
    for (DWORD i = 0; i < 1024; ++i) {
        char c = 0;
        if (address == 0 || !Read(address + i, &c, 1) || c == '\0')
            break;
        s += c;
    }
    return s;
}

std::string HeldCall::Wide(DWORD address, DWORD bytes) const
{
    std::vector<WCHAR> w(bytes / 2 + 1, 0);
    // An odd size is rounded down: 7 bytes read 6, giving 3 characters. A failed read or a size
    // over 65,536 gives an empty string.
    if (bytes > 65536 || !Read(address, w.data(), bytes & ~1u))
        return std::string();
    std::string s;
    for (size_t i = 0; i < bytes / 2; ++i)
        s += w[i] < 128 ? (char)w[i] : '?';
    return s;
}

Debugger::~Debugger()
{
    // Killing a program that still runs makes Loop receive its exit event and return. The wait
    // comes before the deletes because Loop uses the breakpoints until then.
    if (thread_ != NULL) {
        if (WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT && pi_.hProcess != NULL)
            TerminateProcess(pi_.hProcess, 1);
        WaitForSingleObject(thread_, 30000);
        CloseHandle(thread_);
    }
    if (started_ != NULL)
        CloseHandle(started_);
    for (Breakpoint* bp : breakpoints_)
        delete bp;
}

void Debugger::OnCallTo(const char* module, const char* function, OnCall handler)
{
    // Address 0 means not planted; Loop fills it in later. The destructor frees the object.
    Breakpoint* bp = new Breakpoint{ module, function, handler, 0, 0, 0 };
    breakpoints_.push_back(bp);
}

int Debugger::Hits(const char* function) const
{
    // Matches by function name alone, so the first one registered answers; a name never registered
    // gives 0.
    for (Breakpoint* bp : breakpoints_)
        if (bp->function == function)
            return (int)bp->hits;
    return 0;
}

bool Debugger::Start(const std::string& exe, const std::string& commandLine,
                     const std::string& folder, PROCESS_INFORMATION* pi)
{
    exe_ = exe;
    commandLine_ = commandLine;
    folder_ = folder;
    // Made before the thread, which sets it, and after the strings, which the thread reads.
    started_ = CreateEventA(NULL, TRUE, FALSE, NULL);
    thread_ = CreateThread(NULL, 0, Run, this, 0, NULL);
    if (thread_ == NULL)
        return false;
    WaitForSingleObject(started_, INFINITE);
    if (!startedOk_)
        return false;
    // Loop closes the handles in pi_ when the program exits, so the caller gets duplicates that
    // outlive them.
    HANDLE self = GetCurrentProcess();
    *pi = pi_;
    return DuplicateHandle(self, pi_.hProcess, self, &pi->hProcess, 0, FALSE,
                           DUPLICATE_SAME_ACCESS) &&
           DuplicateHandle(self, pi_.hThread, self, &pi->hThread, 0, FALSE, DUPLICATE_SAME_ACCESS);
}

void Debugger::Join(DWORD timeoutMs)
{
    if (thread_ != NULL)
        WaitForSingleObject(thread_, timeoutMs);
}

DWORD WINAPI Debugger::Run(LPVOID self)
{
    ((Debugger*)self)->Loop();
    return 0;
}

// The breakpoint byte written into the program, or its own byte put back.
bool Debugger::Arm(Breakpoint* bp, bool on)
{
    BYTE byte = on ? 0xCC : bp->original;
    SIZE_T done = 0;
    bool ok = WriteProcessMemory(pi_.hProcess, (LPVOID)(ULONG_PTR)bp->address, &byte, 1, &done) &&
              done == 1;
    // Without the flush the processor could still run the old byte.
    FlushInstructionCache(pi_.hProcess, (LPCVOID)(ULONG_PTR)bp->address, 1);
    return ok;
}

void Debugger::Loop()
{
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof si);
    si.cb = sizeof si;
    std::string cmd = commandLine_;
    startedOk_ = CreateProcessA(exe_.c_str(), &cmd[0], NULL, NULL, FALSE, DEBUG_ONLY_THIS_PROCESS,
                                NULL, folder_.c_str(), &si, &pi_) != FALSE;
    // Set on failure too, or Start would wait forever.
    SetEvent(started_);
    if (!startedOk_)
        return;
    std::map<DWORD, HANDLE> threads;  // the program's threads, by id
    bool armed = false;
    Breakpoint* stepping = NULL;  // put back after the step over it
    for (;;) {
        DEBUG_EVENT ev;
        if (!WaitForDebugEvent(&ev, INFINITE))
            return;
        DWORD status = DBG_CONTINUE;
        switch (ev.dwDebugEventCode) {
        case CREATE_PROCESS_DEBUG_EVENT:
            threads[ev.dwThreadId] = ev.u.CreateProcessInfo.hThread;
            // The debugger owns the file handle that comes with this event, and with each DLL
            // load, and must close it.
            if (ev.u.CreateProcessInfo.hFile != NULL)
                CloseHandle(ev.u.CreateProcessInfo.hFile);
            break;
        case CREATE_THREAD_DEBUG_EVENT: threads[ev.dwThreadId] = ev.u.CreateThread.hThread; break;
        case EXIT_THREAD_DEBUG_EVENT: threads.erase(ev.dwThreadId); break;
        case LOAD_DLL_DEBUG_EVENT:
            if (ev.u.LoadDll.hFile != NULL)
                CloseHandle(ev.u.LoadDll.hFile);
            break;
        case EXCEPTION_DEBUG_EVENT: {
            const EXCEPTION_RECORD& rec = ev.u.Exception.ExceptionRecord;
            HANDLE thread = threads.count(ev.dwThreadId) ? threads[ev.dwThreadId] : NULL;
            if (rec.ExceptionCode == EXCEPTION_BREAKPOINT && !armed) {
                // The loader's own first breakpoint: the system DLLs are in
                // place, at the addresses they have in this process too.
                armed = true;
                for (Breakpoint* bp : breakpoints_) {
                    // Looked up in the test's own process. A module not loaded here leaves the
                    // address 0, so the breakpoint is never planted and its count stays 0.
                    HMODULE m = GetModuleHandleA(bp->module.c_str());
                    bp->address = m ? (DWORD)(ULONG_PTR)GetProcAddress(m, bp->function.c_str()) : 0;
                    SIZE_T got = 0;
                    // The original byte must be saved before Arm overwrites it, since it is what
                    // gets put back at each hit.
                    if (bp->address != 0 &&
                        ReadProcessMemory(pi_.hProcess, (LPCVOID)(ULONG_PTR)bp->address,
                                          &bp->original, 1, &got))
                        Arm(bp, true);
                }
                break;
            }
            if (rec.ExceptionCode == EXCEPTION_BREAKPOINT) {
                Breakpoint* hit = NULL;
                for (Breakpoint* bp : breakpoints_)
                    if (bp->address != 0 && (DWORD)(ULONG_PTR)rec.ExceptionAddress == bp->address)
                        hit = bp;
                CONTEXT ctx;
                ctx.ContextFlags = CONTEXT_FULL;
                // A breakpoint that is not one of ours goes back to the program as its own
                // exception.
                if (hit == NULL || thread == NULL || !GetThreadContext(thread, &ctx)) {
                    status = DBG_EXCEPTION_NOT_HANDLED;
                    break;
                }
                InterlockedIncrement(&hit->hits);
                HeldCall call = { pi_.hProcess, thread, ctx.Esp };
                // The program stays stopped until ContinueDebugEvent below, so the handler sees
                // the call before any of it has run. An empty handler still counts hits.
                if (hit->handler)
                    hit->handler(call);
                // Its own byte back, the call's first instruction run once
                // (trap flag), then the breakpoint again.
                Arm(hit, false);
                // The breakpoint instruction has already moved Eip one byte on: for an export at
                // 0x1000 it reads 0x1001. Setting it back runs the restored instruction from its
                // start.
                ctx.Eip = hit->address;
                ctx.EFlags |= 0x100;
                SetThreadContext(thread, &ctx);
                stepping = hit;
                break;
            }
            if (rec.ExceptionCode == EXCEPTION_SINGLE_STEP && stepping != NULL) {
                Arm(stepping, true);
                stepping = NULL;
                break;
            }
            status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        }
        case EXIT_PROCESS_DEBUG_EVENT:
            ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, DBG_CONTINUE);
            CloseHandle(pi_.hProcess);
            CloseHandle(pi_.hThread);
            // Cleared so that the destructor does not try to end a process through a closed
            // handle.
            pi_.hProcess = pi_.hThread = NULL;
            return;
        default: break;
        }
        // Each break above leads here; the program stays frozen until its event is continued.
        ContinueDebugEvent(ev.dwProcessId, ev.dwThreadId, status);
    }
}

}  // namespace testsupport
