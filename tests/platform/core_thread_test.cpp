// Tests of threads, events and critical sections. Nothing here sleeps for time to pass: threads
// signal each other, and time-outs are zero or a few milliseconds.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>

#include "platform/thread.h"

namespace {

// Exercises threads, events and critical sections through their handles. Events hold a worker at a
// known point, so the state checks do not depend on scheduling, and results come back as exit
// codes or atomics. Several tests read those atomics right after CloseThread, or close an event
// its thread was using, and so rely on CloseThread waiting for the thread to end.
TEST(CoreThread, RunsJoinsAndReportsItsExitCode) {
  plat::Event* go = plat::CreateEvent(true, false);
  // The worker cannot finish before go is set, which keeps the "still running" checks below
  // stable. Exit code 7 also shows that its wait ended by the signal.
  plat::Thread* t = plat::CreateThread([go] { return plat::WaitForEvent(go, plat::kInfinite) == 0 ? 7u : 1u; });
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(plat::IsThreadRunning(t));
  EXPECT_EQ(plat::GetThreadExitCode(t), plat::kStillActive);
  // A zero time-out only polls, while 2 lets a short wait run out; both report that the thread has
  // not ended.
  EXPECT_FALSE(plat::JoinThread(t, 0));
  EXPECT_FALSE(plat::JoinThread(t, 2));
  plat::SetEvent(go);
  EXPECT_TRUE(plat::JoinThread(t, plat::kInfinite));
  EXPECT_TRUE(plat::JoinThread(t, 0));  // again: still ended
  EXPECT_FALSE(plat::IsThreadRunning(t));
  EXPECT_EQ(plat::GetThreadExitCode(t), 7u);
  plat::CloseThread(t);
  plat::CloseThread(nullptr);
  plat::CloseEvent(go);
  EXPECT_EQ(plat::CreateThread(nullptr), nullptr);
}

TEST(CoreThread, PrioritiesApplyWhereAllowed) {
  // Nice values run from -20 to 19, so -100 can only mean that the thread never stored one.
  std::atomic<int> nice{-100};
  plat::Thread* t = plat::CreateThread([&nice] {
    // On Linux a thread has its own nice value, and getpriority reads it when given the thread's
    // id.
    nice = getpriority(PRIO_PROCESS, static_cast<id_t>(plat::CurrentThreadId()));
    return 0u;
  }, plat::kPriorityLowest);
  ASSERT_TRUE(plat::JoinThread(t));
  EXPECT_EQ(nice.load(), 10);  // lowering is always allowed
  plat::CloseThread(t);
  plat::Event* go = plat::CreateEvent(true, false);
  // Parked on the event, so the priority calls below act on a living thread.
  t = plat::CreateThread([go] { return plat::WaitForEvent(go, plat::kInfinite); });
  EXPECT_TRUE(plat::SetThreadPriority(t, plat::kPriorityTimeCritical));  // refused raise: no error
  // 3 is not among the accepted levels, and an unknown level is refused rather than rounded to a
  // near one.
  EXPECT_FALSE(plat::SetThreadPriority(t, 3));
  EXPECT_FALSE(plat::SetThreadPriority(nullptr, plat::kPriorityNormal));
  plat::SetEvent(go);
  plat::CloseThread(t);
  plat::CloseEvent(go);
}

TEST(CoreThread, MainThreadAndSelfJoin) {
  EXPECT_TRUE(plat::IsMainThread());
  std::atomic<bool> otherIsMain{true};
  std::atomic<bool> selfJoin{true};
  plat::Thread* t = nullptr;
  plat::Event* ready = plat::CreateEvent(true, false);
  // The lambda reads t by reference, and the thread may start before the assignment is done.
  // Waiting for ready, which is set after it, keeps the thread from joining a null handle.
  t = plat::CreateThread([&] {
    otherIsMain = plat::IsMainThread();
    plat::WaitForEvent(ready, plat::kInfinite);
    // A thread that joins itself could never see its own end, so the answer has to be false.
    selfJoin = plat::JoinThread(t, 0);
    return 0u;
  });
  plat::SetEvent(ready);
  plat::CloseThread(t);
  plat::CloseEvent(ready);
  EXPECT_FALSE(otherIsMain.load());
  EXPECT_FALSE(selfJoin.load());
}

TEST(CoreEvent, AutoResetReleasesOneWaiterAtATime) {
  plat::Event* e = plat::CreateEvent(false, false);
  plat::Event* released = plat::CreateEvent(false, false);
  std::atomic<int> count{0};
  auto waiter = [&] {
    uint32_t r = plat::WaitForEvent(e, plat::kInfinite);
    // Counted before released is set, so the main thread sees the new count as soon as its own
    // wait returns.
    ++count;
    plat::SetEvent(released);
    return r;
  };
  plat::Thread* a = plat::CreateThread(waiter);
  plat::Thread* b = plat::CreateThread(waiter);
  // It does not matter whether a waiter is already blocked: the event stays set until one wait
  // takes it, and that wait clears it.
  plat::SetEvent(e);
  ASSERT_EQ(plat::WaitForEvent(released, plat::kInfinite), 0u);
  EXPECT_EQ(plat::WaitForEvent(e, 0), plat::kWaitTimeout);  // taken by the one it released
  EXPECT_EQ(count.load(), 1);
  plat::SetEvent(e);
  ASSERT_EQ(plat::WaitForEvent(released, plat::kInfinite), 0u);
  plat::CloseThread(a);
  plat::CloseThread(b);
  EXPECT_EQ(count.load(), 2);
  EXPECT_EQ(plat::WaitForEvent(e, 0), plat::kWaitTimeout);
  plat::CloseEvent(e);
  plat::CloseEvent(released);
}

TEST(CoreEvent, ManualResetStaysSetForEveryWaiter) {
  plat::Event* e = plat::CreateEvent(true, false);
  std::atomic<int> count{0};
  plat::Thread* threads[3];
  for (auto*& t : threads) {
    t = plat::CreateThread([&] {
      if (plat::WaitForEvent(e, plat::kInfinite) != 0) return 1u;
      ++count;
      return 0u;
    });
  }
  // The set may come before some threads have begun to wait. A manual-reset event stays set, so
  // late ones pass too and the count reaches 3.
  plat::SetEvent(e);
  for (auto* t : threads) {
    ASSERT_TRUE(plat::JoinThread(t));
    EXPECT_EQ(plat::GetThreadExitCode(t), 0u);
    plat::CloseThread(t);
  }
  EXPECT_EQ(count.load(), 3);
  // Two polls in a row succeed because a wait does not clear this kind of event; only ResetEvent
  // does.
  EXPECT_EQ(plat::WaitForEvent(e, 0), 0u);
  EXPECT_EQ(plat::WaitForEvent(e, 0), 0u);
  EXPECT_TRUE(plat::ResetEvent(e));
  EXPECT_EQ(plat::WaitForEvent(e, 0), plat::kWaitTimeout);
  plat::CloseEvent(e);
  plat::Event* initially = plat::CreateEvent(false, true);
  // An auto-reset event created as set satisfies exactly one wait, so the second poll times out.
  EXPECT_EQ(plat::WaitForEvent(initially, 0), 0u);
  EXPECT_EQ(plat::WaitForEvent(initially, 0), plat::kWaitTimeout);
  plat::CloseEvent(initially);
}

TEST(CoreEvent, WaitForAnyGivesTheLowestSignalledIndex) {
  plat::Event* ev[3] = {plat::CreateEvent(false, false), plat::CreateEvent(false, false),
                        plat::CreateEvent(true, false)};
  // Set in reverse order to show that the index decides, not the time of setting. Index 1 is
  // reported first and cleared by that wait, then index 2 is reported until it is reset.
  plat::SetEvent(ev[2]);
  plat::SetEvent(ev[1]);
  EXPECT_EQ(plat::WaitForAnyEvent(ev, 3, 0), 1u);
  EXPECT_EQ(plat::WaitForAnyEvent(ev, 3, 0), 2u);  // manual: stays set
  EXPECT_EQ(plat::WaitForAnyEvent(ev, 3, 0), 2u);
  plat::ResetEvent(ev[2]);
  EXPECT_EQ(plat::WaitForAnyEvent(ev, 3, 0), plat::kWaitTimeout);
  EXPECT_EQ(plat::WaitForAnyEvent(ev, 3, 3), plat::kWaitTimeout);
  // A set from another thread ends an endless wait.
  plat::Thread* t = plat::CreateThread([&] { return plat::SetEvent(ev[0]) ? 0u : 1u; });
  EXPECT_EQ(plat::WaitForAnyEvent(ev, 3, plat::kInfinite), 0u);
  plat::CloseThread(t);
  // An empty list, a null list and a null entry are errors, kept apart from the time-out that a
  // valid list with nothing set would give.
  EXPECT_EQ(plat::WaitForAnyEvent(ev, 0, 0), plat::kWaitFailed);
  EXPECT_EQ(plat::WaitForAnyEvent(nullptr, 1, 0), plat::kWaitFailed);
  plat::Event* withNull[2] = {ev[0], nullptr};
  EXPECT_EQ(plat::WaitForAnyEvent(withNull, 2, 0), plat::kWaitFailed);
  EXPECT_FALSE(plat::SetEvent(nullptr));
  for (auto* e : ev) plat::CloseEvent(e);
}

TEST(CoreCriticalSection, RecursiveOnItsOwnerOnly) {
  plat::CriticalSection* cs = plat::CreateCriticalSection();
  plat::EnterCriticalSection(cs);
  plat::EnterCriticalSection(cs);
  // The third hold by the same thread, so three leaves are needed before another thread can enter.
  EXPECT_TRUE(plat::TryEnterCriticalSection(cs));
  // Asks from a fresh thread whether the section is free: 1 if it could enter, 0 if not. A
  // successful try leaves at once, so asking does not change the state.
  auto tryOther = [cs] {
    plat::Thread* t = plat::CreateThread([cs] {
      if (!plat::TryEnterCriticalSection(cs)) return 0u;
      plat::LeaveCriticalSection(cs);
      return 1u;
    });
    plat::JoinThread(t);
    uint32_t got = plat::GetThreadExitCode(t);
    plat::CloseThread(t);
    return got;
  };
  EXPECT_EQ(tryOther(), 0u);
  plat::LeaveCriticalSection(cs);
  plat::LeaveCriticalSection(cs);
  EXPECT_EQ(tryOther(), 0u);  // still held once
  // Were this leave counted, the one remaining hold would be gone and the next tryOther would
  // return 1.
  plat::Thread* stray = plat::CreateThread([cs] { plat::LeaveCriticalSection(cs); return 0u; });
  plat::CloseThread(stray);  // a leave by a thread that does not hold it changes nothing
  EXPECT_EQ(tryOther(), 0u);
  plat::LeaveCriticalSection(cs);
  EXPECT_EQ(tryOther(), 1u);
  // A blocked enter goes on once the owner leaves.
  plat::EnterCriticalSection(cs);
  std::atomic<bool> entered{false};
  plat::Thread* t = plat::CreateThread([&] {
    plat::EnterCriticalSection(cs);
    entered = true;
    plat::LeaveCriticalSection(cs);
    return 0u;
  });
  // The time-out shows that the thread is still blocked in its enter, before the flag could be
  // set.
  EXPECT_FALSE(plat::JoinThread(t, 2));
  EXPECT_FALSE(entered.load());
  plat::LeaveCriticalSection(cs);
  plat::CloseThread(t);
  EXPECT_TRUE(entered.load());
  plat::DeleteCriticalSection(cs);
}

}  // namespace
