// Tests of the debugger output: the capture hook and whole lines from several threads.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

#include "platform/debug.h"
#include "platform/text.h"

namespace {

// Sends texts through DebugOutput and records what the capture hook receives. The hook outlives a
// test unless removed, and the lambdas refer to the test's locals, so this guard unhooks it on
// every way out, failed assertions included.
struct CaptureOff {
  ~CaptureOff() { plat::SetDebugOutputCapture(nullptr); }
};

TEST(CoreDebug, CaptureGetsTheCp932Text) {
  CaptureOff off;
  std::vector<std::string> seen;
  plat::SetDebugOutputCapture([&seen](const std::string& s) { seen.push_back(s); });
  plat::DebugOutput(SJIS("警告\n"));
  plat::DebugOutput(nullptr);  // ignored
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "\x8C\x78\x8D\x90\n");
  plat::SetDebugOutputCapture(nullptr);
  plat::DebugOutput("not captured\n");
  EXPECT_EQ(seen.size(), 1u);
}

TEST(CoreDebug, TextsFromManyThreadsArriveWhole) {
  CaptureOff off;
  std::mutex lock;
  std::vector<std::string> seen;
  // The hook runs for four printing threads, so the vector needs its own lock.
  plat::SetDebugOutputCapture([&](const std::string& s) {
    std::lock_guard<std::mutex> hold(lock);
    seen.push_back(s);
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      std::string line = "thread " + std::to_string(t) + " line\n";
      for (int i = 0; i < 50; ++i) plat::DebugOutput(line.c_str());
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_EQ(seen.size(), 200u);
  // "thread 0 line" and its newline make 14 bytes; a split or merged text would differ.
  for (const std::string& s : seen) EXPECT_EQ(s.size(), 14u);
}

TEST(CoreDebug, HookMayPrintAgain) {
  CaptureOff off;
  int calls = 0;
  plat::SetDebugOutputCapture([&calls](const std::string&) {
    // Only the first call prints again, which ends the recursion at two calls. Holding a plain
    // lock around the hook would hang here.
    if (++calls == 1) plat::DebugOutput("again\n");
  });
  plat::DebugOutput("first\n");
  EXPECT_EQ(calls, 2);
}

}  // namespace
