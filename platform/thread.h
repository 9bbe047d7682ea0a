// Threads with priorities, events and critical sections.
//
// Events behave like Win32 events: an auto-reset event releases one waiter and clears itself, a
// manual-reset event stays set until ResetEvent. WaitForEvent / WaitForAnyEvent return
// kWaitObject0 + index of the signalled event, or kWaitTimeout; kInfinite waits forever. Waits use
// the real clock even while the driven clock is on (they are about threads, not game time).
// A critical section is recursive on its owning thread, as on Windows.
// Every call may be made from any thread; the creator of an object owns and destroys it.
#pragma once
#include <cstdint>
#include <functional>

namespace plat {

constexpr uint32_t kInfinite = 0xFFFFFFFFu;
constexpr uint32_t kWaitObject0 = 0;       // WAIT_OBJECT_0
constexpr uint32_t kWaitTimeout = 258;     // WAIT_TIMEOUT
constexpr uint32_t kWaitFailed = 0xFFFFFFFFu;
constexpr uint32_t kStillActive = 259;     // STILL_ACTIVE: the exit code of a running thread

// SetThreadPriority levels, by their Windows values.
enum ThreadPriority : int {
  kPriorityIdle = -15,
  kPriorityLowest = -2,
  kPriorityBelowNormal = -1,
  kPriorityNormal = 0,
  kPriorityAboveNormal = 1,
  kPriorityHighest = 2,
  kPriorityTimeCritical = 15,
};

struct Thread;  // CreateThread
// Starts fn on a new thread; null when the thread cannot be made. The priority is applied where the
// system allows it (an unprivileged process cannot raise priority; that is not an error).
Thread* CreateThread(std::function<uint32_t()> fn, int priority = kPriorityNormal);
// False for a null thread or a level that is not one of the above.
bool SetThreadPriority(Thread* t, int priority);
bool SetCurrentThreadPriority(int priority);  // SetThreadPriority(GetCurrentThread(), ...)
// Waits for the thread's end (kInfinite or a time-out in ms); true when it has ended.
bool JoinThread(Thread* t, uint32_t timeoutMs = kInfinite);
bool IsThreadRunning(const Thread* t);
uint32_t GetThreadExitCode(const Thread* t);  // kStillActive while it runs
// Joins (waiting for the end) and frees the record; null is accepted. A thread may not join or
// close itself (JoinThread is then false; CloseThread leaves the record to the process's end).
void CloseThread(Thread* t);
uint64_t CurrentThreadId();
bool IsMainThread();            // the process's first thread (or the one that called MarkMainThread)
void MarkMainThread();

struct Event;  // CreateEvent
Event* CreateEvent(bool manualReset, bool initialState);
void CloseEvent(Event* e);
bool SetEvent(Event* e);
bool ResetEvent(Event* e);
uint32_t WaitForEvent(Event* e, uint32_t timeoutMs);
// 1 to 64 events (else kWaitFailed); the lowest signalled index is returned.
uint32_t WaitForAnyEvent(Event* const* events, uint32_t count, uint32_t timeoutMs);

struct CriticalSection;  // CRITICAL_SECTION
CriticalSection* CreateCriticalSection();
void DeleteCriticalSection(CriticalSection* cs);
void EnterCriticalSection(CriticalSection* cs);
bool TryEnterCriticalSection(CriticalSection* cs);
void LeaveCriticalSection(CriticalSection* cs);

}  // namespace plat
