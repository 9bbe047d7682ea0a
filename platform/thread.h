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
bool SetThreadPriority(Thread* t, int priority);
// Waits for the thread's end (kInfinite or a time-out in ms); true when it has ended.
bool JoinThread(Thread* t, uint32_t timeoutMs = kInfinite);
bool IsThreadRunning(const Thread* t);
uint32_t GetThreadExitCode(const Thread* t);
// Joins (waiting for the end) and frees the record; null is accepted.
void CloseThread(Thread* t);
uint64_t CurrentThreadId();
bool IsMainThread();            // the thread that first called into the platform (or MarkMainThread)
void MarkMainThread();

struct Event;  // CreateEvent
Event* CreateEvent(bool manualReset, bool initialState);
void CloseEvent(Event* e);
bool SetEvent(Event* e);
bool ResetEvent(Event* e);
uint32_t WaitForEvent(Event* e, uint32_t timeoutMs);
uint32_t WaitForAnyEvent(Event* const* events, uint32_t count, uint32_t timeoutMs);

struct CriticalSection;  // CRITICAL_SECTION
CriticalSection* CreateCriticalSection();
void DeleteCriticalSection(CriticalSection* cs);
void EnterCriticalSection(CriticalSection* cs);
bool TryEnterCriticalSection(CriticalSection* cs);
void LeaveCriticalSection(CriticalSection* cs);

}  // namespace plat
