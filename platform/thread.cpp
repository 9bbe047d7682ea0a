// Threads with priorities, Win32-style events and recursive critical sections on std::thread.
#include "platform/thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

uint64_t OsThreadId() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

// The process's first thread has the process id as its thread id.
std::atomic<uint64_t> gMainThread{static_cast<uint64_t>(getpid())};

// Windows levels as nice values; anything between the named levels takes the nearer lower one.
int NiceFor(int priority) {
  if (priority <= kPriorityIdle) return 19;
  if (priority <= kPriorityLowest) return 10;
  if (priority == kPriorityBelowNormal) return 5;
  if (priority == kPriorityNormal) return 0;
  if (priority == kPriorityAboveNormal) return -5;
  if (priority < kPriorityTimeCritical) return -10;
  return -20;
}

// On Linux the nice value belongs to the thread. Raising it needs a privilege that a game does not
// have; the program runs the same without it, so a refused change still counts as done.
void ApplyPriority(uint64_t tid, int priority) {
  setpriority(PRIO_PROCESS, static_cast<id_t>(tid), NiceFor(priority));
}

bool KnownPriority(int priority) {
  return priority == kPriorityIdle || priority == kPriorityLowest || priority == kPriorityBelowNormal ||
         priority == kPriorityNormal || priority == kPriorityAboveNormal || priority == kPriorityHighest ||
         priority == kPriorityTimeCritical;
}

// Until the deadline, or forever for kInfinite.
bool WaitUntil(std::condition_variable& cv, std::unique_lock<std::mutex>& hold, uint32_t timeoutMs,
               Clock::time_point deadline) {
  if (timeoutMs == kInfinite) {
    cv.wait(hold);
    return true;
  }
  return cv.wait_until(hold, deadline) == std::cv_status::no_timeout;
}

}  // namespace

struct Thread {
  std::thread thread;
  std::mutex lock;
  std::mutex joinLock;  // two joiners must not both join the std::thread
  std::condition_variable ended;
  bool done = false;
  uint32_t exitCode = 0;
  uint64_t tid = 0;
  int priority = kPriorityNormal;
};

Thread* CreateThread(std::function<uint32_t()> fn, int priority) {
  if (!fn) return nullptr;
  Thread* t = new Thread;
  t->priority = priority;
  try {
    t->thread = std::thread([t, fn = std::move(fn)]() {
      {
        std::lock_guard<std::mutex> hold(t->lock);
        t->tid = OsThreadId();
        if (t->priority != kPriorityNormal) ApplyPriority(t->tid, t->priority);
      }
      uint32_t code = fn();
      std::lock_guard<std::mutex> hold(t->lock);
      t->exitCode = code;
      t->done = true;
      t->ended.notify_all();
    });
  } catch (const std::system_error&) {
    delete t;
    return nullptr;
  }
  return t;
}

bool SetThreadPriority(Thread* t, int priority) {
  if (!t || !KnownPriority(priority)) return false;
  std::lock_guard<std::mutex> hold(t->lock);
  t->priority = priority;
  if (t->tid != 0 && !t->done) ApplyPriority(t->tid, priority);
  return true;
}

bool SetCurrentThreadPriority(int priority) {
  if (!KnownPriority(priority)) return false;
  ApplyPriority(OsThreadId(), priority);
  return true;
}

bool JoinThread(Thread* t, uint32_t timeoutMs) {
  if (!t || t->thread.get_id() == std::this_thread::get_id()) return false;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs == kInfinite ? 0 : timeoutMs);
  {
    std::unique_lock<std::mutex> hold(t->lock);
    while (!t->done) {
      if (!WaitUntil(t->ended, hold, timeoutMs, deadline) && !t->done) return false;
    }
  }
  std::lock_guard<std::mutex> joining(t->joinLock);
  if (t->thread.joinable()) t->thread.join();
  return true;
}

bool IsThreadRunning(const Thread* t) {
  if (!t) return false;
  std::lock_guard<std::mutex> hold(const_cast<Thread*>(t)->lock);
  return !t->done;
}

uint32_t GetThreadExitCode(const Thread* t) {
  if (!t) return 0;
  std::lock_guard<std::mutex> hold(const_cast<Thread*>(t)->lock);
  return t->done ? t->exitCode : kStillActive;
}

void CloseThread(Thread* t) {
  if (!t) return;
  if (t->thread.get_id() == std::this_thread::get_id()) {
    t->thread.detach();  // a thread closing itself: its record is left to the end of the process
    return;
  }
  JoinThread(t, kInfinite);
  delete t;
}

uint64_t CurrentThreadId() { return OsThreadId(); }
bool IsMainThread() { return OsThreadId() == gMainThread.load(); }
void MarkMainThread() { gMainThread.store(OsThreadId()); }

// Events share one lock; every waiter has its own condition variable, listed in each event it
// waits for, so that a set wakes exactly the threads that wait for that event.
namespace {

struct Waiter {
  std::condition_variable cv;
};

std::mutex& EventLock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

struct Event {
  bool manualReset;
  bool signalled;
  std::vector<Waiter*> waiters;
};

Event* CreateEvent(bool manualReset, bool initialState) { return new Event{manualReset, initialState, {}}; }

void CloseEvent(Event* e) {
  if (!e) return;
  std::lock_guard<std::mutex> hold(EventLock());
  for (Waiter* w : e->waiters) w->cv.notify_all();  // closing an awaited event is the caller's fault
  e->waiters.clear();
  delete e;
}

bool SetEvent(Event* e) {
  if (!e) return false;
  std::lock_guard<std::mutex> hold(EventLock());
  e->signalled = true;
  // An auto-reset event releases one waiter; waking one suffices, but a woken waiter may take
  // another event first, so every waiter re-checks.
  for (Waiter* w : e->waiters) w->cv.notify_one();
  return true;
}

bool ResetEvent(Event* e) {
  if (!e) return false;
  std::lock_guard<std::mutex> hold(EventLock());
  e->signalled = false;
  return true;
}

uint32_t WaitForAnyEvent(Event* const* events, uint32_t count, uint32_t timeoutMs) {
  constexpr uint32_t kMaxWaitObjects = 64;  // MAXIMUM_WAIT_OBJECTS
  if (!events || count == 0 || count > kMaxWaitObjects) return kWaitFailed;
  for (uint32_t i = 0; i < count; ++i) {
    if (!events[i]) return kWaitFailed;
  }
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs == kInfinite ? 0 : timeoutMs);
  std::unique_lock<std::mutex> hold(EventLock());
  Waiter self;
  bool listed = false;
  auto unlist = [&] {
    if (!listed) return;
    for (uint32_t j = 0; j < count; ++j) {
      auto& list = events[j]->waiters;
      list.erase(std::remove(list.begin(), list.end(), &self), list.end());
    }
  };
  // The lowest signalled index wins, as on Windows; an auto-reset event is taken by this wait.
  auto take = [&]() -> uint32_t {
    for (uint32_t i = 0; i < count; ++i) {
      Event* e = events[i];
      if (!e->signalled) continue;
      if (!e->manualReset) e->signalled = false;
      return kWaitObject0 + i;
    }
    return kWaitTimeout;
  };
  for (;;) {
    uint32_t got = take();
    if (got != kWaitTimeout || timeoutMs == 0) {
      unlist();
      return got;
    }
    if (!listed) {
      for (uint32_t i = 0; i < count; ++i) events[i]->waiters.push_back(&self);
      listed = true;
    }
    if (!WaitUntil(self.cv, hold, timeoutMs, deadline)) {
      got = take();  // a set may have come with the time-out
      unlist();
      return got;
    }
  }
}

uint32_t WaitForEvent(Event* e, uint32_t timeoutMs) { return WaitForAnyEvent(&e, 1, timeoutMs); }

struct CriticalSection {
  std::mutex lock;
  std::condition_variable freed;
  std::thread::id owner;
  uint32_t depth = 0;
};

CriticalSection* CreateCriticalSection() { return new CriticalSection; }

void DeleteCriticalSection(CriticalSection* cs) { delete cs; }

void EnterCriticalSection(CriticalSection* cs) {
  if (!cs) return;
  std::unique_lock<std::mutex> hold(cs->lock);
  auto me = std::this_thread::get_id();
  if (cs->depth > 0 && cs->owner == me) {
    ++cs->depth;
    return;
  }
  cs->freed.wait(hold, [cs] { return cs->depth == 0; });
  cs->owner = me;
  cs->depth = 1;
}

bool TryEnterCriticalSection(CriticalSection* cs) {
  if (!cs) return false;
  std::lock_guard<std::mutex> hold(cs->lock);
  auto me = std::this_thread::get_id();
  if (cs->depth > 0 && cs->owner != me) return false;
  cs->owner = me;
  ++cs->depth;
  return true;
}

void LeaveCriticalSection(CriticalSection* cs) {
  if (!cs) return;
  std::lock_guard<std::mutex> hold(cs->lock);
  // Leaving a section this thread does not hold would corrupt it; it is ignored.
  if (cs->depth == 0 || cs->owner != std::this_thread::get_id()) return;
  if (--cs->depth == 0) {
    cs->owner = std::thread::id();
    cs->freed.notify_one();
  }
}

}  // namespace plat
