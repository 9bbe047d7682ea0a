// Single instance: the named mutex and reaching the running instance's window.
//
// CreateInstanceMutex takes a lock file named after the mutex in RuntimeFolder() (flock, held for
// the life of the process). It reports whether another process already holds it, as
// GetLastError() == 183 (ERROR_ALREADY_EXISTS) would. The holder listens on a Unix-domain socket
// beside the lock, named after the window class; SendCommandToInstance connects to it, sends one
// command id and waits until the running instance has handled it (as SendMessage waits).
// The running instance accepts only connections from its own user (peer uid checked) and only
// command 40005, one client at a time with a short read time-out; each accepted command reaches its message queue as a command message
// (WM_COMMAND with wParam = id) through PollInstanceCommands, which the window layer calls while
// it pumps messages. Names become file names with every byte other than letters, digits, '-',
// '_' and '.' written as %XX. Tests point the runtime folder elsewhere with KV_RUNTIME_DIR.
// Main thread only (PollInstanceCommands may be called again from inside deliver).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace plat {

constexpr uint32_t kErrorAlreadyExists = 183;
constexpr uint32_t kInstanceCommandId = 40005;  // the only command a second start may send
constexpr uint32_t kInstanceWaitForever = 0xFFFFFFFFu;

// Returns 0 when this process now holds the mutex, kErrorAlreadyExists when another one does.
// Without a usable runtime folder (or lock file) there is nothing to lock: kErrorPathNotFound.
constexpr uint32_t kErrorPathNotFound = 3;
uint32_t CreateInstanceMutex(const char* name);
// Takes the mutex once the instance holding it has ended, trying for at most timeoutMs of real
// time; true when this process now holds it.
bool AwaitInstanceMutex(const char* name, uint32_t timeoutMs);
void ReleaseInstanceMutex();
// Starts listening for commands addressed to windowClass (called once the window exists).
bool ListenForInstanceCommands(const char* windowClass);
// FindWindow + SendMessage(WM_COMMAND, id): false when no running window answers, or when it
// refused the command. It waits until the command has been handled (the instance ending also
// ends the wait); the time-out in milliseconds bounds only the wait for the running instance to
// take the request (a stopped or hung instance), not its handling.
bool SendCommandToInstance(const char* windowClass, uint32_t commandId,
                           uint32_t timeoutMs = kInstanceWaitForever);
// Delivers every command that has arrived, without blocking; each sender gets its answer once
// deliver returns.
void PollInstanceCommands(const std::function<void(uint32_t commandId)>& deliver);
void StopListeningForInstanceCommands();

// Parts of the above, open for tests: the file name made from a mutex or class name, the native
// socket path for a window class, the rule a request must pass, and sending to a given socket.
std::string InstanceFileName(const char* name);
std::string InstanceSocketPath(const char* windowClass);
bool IsAcceptedInstanceRequest(uint32_t peerUid, uint32_t ownUid, uint32_t commandId);
bool SendCommandToInstanceSocket(const std::string& socketPath, uint32_t commandId, uint32_t timeoutMs);

}  // namespace plat
