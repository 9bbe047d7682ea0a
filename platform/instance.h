// Single instance: the named mutex and reaching the running instance's window.
//
// CreateInstanceMutex takes a lock file named after the mutex in RuntimeFolder() (flock, held for
// the life of the process). It reports whether another process already holds it, as
// GetLastError() == 183 (ERROR_ALREADY_EXISTS) would. The holder listens on a Unix-domain socket
// beside the lock, named after the window class; SendCommandToInstance connects to it, sends one
// command id and waits until the running instance has handled it (as SendMessage waits).
// The running instance accepts only connections from its own user (peer uid checked) and only
// command 40005; each accepted command reaches its message queue as a command message
// (WM_COMMAND with wParam = id) through PollInstanceCommands, which the window layer calls while
// it pumps messages.
#pragma once
#include <cstdint>
#include <functional>

namespace plat {

constexpr uint32_t kErrorAlreadyExists = 183;

// Returns 0 when this process now holds the mutex, kErrorAlreadyExists when another one does.
uint32_t CreateInstanceMutex(const char* name);
void ReleaseInstanceMutex();
// Starts listening for commands addressed to windowClass (called once the window exists).
bool ListenForInstanceCommands(const char* windowClass);
// FindWindow + SendMessage(WM_COMMAND, id): false when no running window answers.
bool SendCommandToInstance(const char* windowClass, uint32_t commandId);
// Delivers every command that has arrived; the answer is sent back once deliver returns.
void PollInstanceCommands(const std::function<void(uint32_t commandId)>& deliver);
void StopListeningForInstanceCommands();

}  // namespace plat
