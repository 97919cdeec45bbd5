#pragma once

#include <string>

#include <termios.h>

namespace swapdoc::host {

// The signals the program takes. Handlers only set flags and wake whoever
// waits on wakeFd(); the program acts on them at its own moments. A fatal
// signal (a crash) restores the terminal from the handler and re-raises.
namespace signals {

void install();
void uninstall();

// What to write to the terminal and which settings to put back should the
// program crash.
void setCrashRestore(int terminalFd, const termios* mode, const std::string& resetSequence);

bool takeBreak();
int takeTermination();  // the signal number, or 0
bool takeSuspend();
bool takeContinue();
bool takeResize();
bool anyPending();

// Readable while a signal has come in since the last drainWake().
int wakeFd();
void drainWake();

// Stops the process as the terminal's suspend key would, returning when it
// is continued.
void stopProcess();
// Ends the process by the signal that asked for the end.
[[noreturn]] void endBySignal(int signal);

}  // namespace signals

}  // namespace swapdoc::host
