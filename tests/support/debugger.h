// A program run under a small debugger of the test's own, which holds it at
// its own calls: a breakpoint on an export of a system DLL, and on each hit
// the test's handler runs while the program stands still at the call's
// first instruction, its arguments on the stack. So a test can make, at
// exactly that moment, what another program on a busy machine would make
// only now and then (a name swapped between a check and its use, a kill at
// a file call).
//
// The debugger runs on a thread of its own, which starts the program: the
// system delivers a process's debug events to the thread that created it
// only. The test's thread meanwhile drives the program's windows.
#ifndef STEDLITE_TEST_DEBUGGER_H
#define STEDLITE_TEST_DEBUGGER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The program held at a call: read its arguments from here.
struct HeldCall {
    HANDLE process;
    HANDLE thread;
    DWORD esp;  // at the call's first instruction: the return address

    // The call's argument `i` (0 is the first), a 32-bit stack slot.
    DWORD Arg(int i) const;
    bool Read(DWORD address, void* buffer, DWORD size) const;
    // A zero-ended ANSI string at `address` (at most 1,024 bytes).
    std::string String(DWORD address) const;
    // `bytes` bytes of UTF-16 at `address`, as ANSI (plain ASCII names).
    std::string Wide(DWORD address, DWORD bytes) const;
};

// The handler of one breakpoint; its count of hits is kept by the debugger.
typedef std::function<void(const HeldCall& call)> OnCall;

class Debugger {
public:
    Debugger() = default;
    ~Debugger();
    Debugger(const Debugger&) = delete;
    Debugger& operator=(const Debugger&) = delete;

    // A breakpoint on `function` of `module` (a system DLL the program
    // loads at start, such as kernel32.dll or ntdll.dll), set once the
    // program's loader stops at its first breakpoint. Before Start.
    void OnCallTo(const char* module, const char* function, OnCall handler);

    // Starts `exe` with `commandLine` in `folder` under the debugger, and
    // returns once the process is made. `pi` gets handles of its own
    // (closed by the caller).
    bool Start(const std::string& exe, const std::string& commandLine, const std::string& folder,
               PROCESS_INFORMATION* pi);

    // How many times the breakpoint on `function` was hit so far.
    int Hits(const char* function) const;

    // Waits for the program to end and the debugger with it.
    void Join(DWORD timeoutMs = 30000);

private:
    struct Breakpoint {
        std::string module;
        std::string function;
        OnCall handler;
        DWORD address;
        BYTE original;
        volatile LONG hits;
    };
    static DWORD WINAPI Run(LPVOID self);
    void Loop();
    bool Arm(Breakpoint* bp, bool on);

    std::vector<Breakpoint*> breakpoints_;
    std::string exe_, commandLine_, folder_;
    PROCESS_INFORMATION pi_ = {};
    HANDLE thread_ = NULL;
    HANDLE started_ = NULL;
    bool startedOk_ = false;
};

}  // namespace testsupport

#endif
