// The end requests of the system: SIGTERM, SIGHUP and SIGINT (a log-out, a service manager,
// Ctrl+C in a terminal).
//
// CatchQuitSignals installs handlers that only note the request; the program asks
// QuitSignalPending from its message loop (and the nested loops of boxes and dialogs) and ends
// through its own quit path. A second signal while that quit is under way ends the process at
// once, as the signal's default would. Main thread, except the handler itself.
#pragma once

namespace plat {

void CatchQuitSignals();
// True once an end request has arrived (and stays true).
bool QuitSignalPending();
// The number of the first signal that arrived, 0 when none (for the log).
int QuitSignalNumber();

}  // namespace plat
