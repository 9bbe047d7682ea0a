// Single instance across real processes: this test binary started again as a helper holds the
// mutex and listens, while the test process plays the second start.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/instance.h"
#include "support/testsupport.h"

namespace {

const char kMutex[] = "Kovarine";
const char kClass[] = "KovarineWnd";

// Helper modes, chosen by KV_CORE_INSTANCE_HELPER: "hold" takes the mutex, listens, prints
// "ready", then prints "cmd <id>" for every delivered command until its input closes; "crash"
// prints "cmd <id>" for the first command, keeps it (as an open quit question would) until its
// input closes and then ends without answering. Either ends by itself after a minute at most.
int HelperMain(const std::string& mode) {
  if (plat::CreateInstanceMutex(kMutex) != 0) {
    std::printf("busy\n");
    return 3;
  }
  if (!plat::ListenForInstanceCommands(kClass)) return 4;
  std::printf("ready\n");
  std::fflush(stdout);
  auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < until) {
    plat::PollInstanceCommands([&mode](uint32_t id) {
      std::printf("cmd %u\n", id);
      std::fflush(stdout);
      if (mode == "crash") {
        char c;
        while (read(STDIN_FILENO, &c, 1) > 0) {
        }
        _exit(5);
      }
    });
    pollfd in{STDIN_FILENO, POLLIN, 0};
    if (poll(&in, 1, 1) > 0) {  // the loop's pace: a message loop's wait for its next event
      char c;
      if (read(STDIN_FILENO, &c, 1) <= 0) break;
    }
  }
  plat::StopListeningForInstanceCommands();
  plat::ReleaseInstanceMutex();
  return 0;
}

// Runs before the test framework starts, so the helper never runs a test.
[[maybe_unused]] const int gHelperCheck = [] {
  const char* mode = std::getenv("KV_CORE_INSTANCE_HELPER");
  if (mode) {
    int code = HelperMain(mode);
    std::fflush(stdout);
    _exit(code);
  }
  return 0;
}();

class Helper {
 public:
  Helper(const std::string& runtimeDir, const char* mode) {
    int toChild[2], fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      setenv("KV_CORE_INSTANCE_HELPER", mode, 1);
      setenv("KV_RUNTIME_DIR", runtimeDir.c_str(), 1);
      execl("/proc/self/exe", "core-instance-helper", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
  }
  ~Helper() { Finish(); }

  // The next line the helper printed, or "" when none came within the time allowed.
  std::string Line(int timeoutMs = 20000) {
    std::string line;
    while (out_ >= 0) {
      pollfd p{out_, POLLIN, 0};
      if (poll(&p, 1, timeoutMs) <= 0) return "";
      char c;
      if (read(out_, &c, 1) != 1) return line;
      if (c == '\n') return line;
      line += c;
    }
    return line;
  }
  // Closes its input, waits for its end and returns its exit code; the rest of its output is kept.
  int Finish() {
    if (pid_ <= 0) return -1;
    if (in_ >= 0) close(in_);
    in_ = -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
    for (std::string l = Line(0); !l.empty(); l = Line(0)) rest_ += l + "\n";
    if (out_ >= 0) close(out_);
    out_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& Rest() const { return rest_; }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string rest_;
};

TEST(CoreInstanceProcesses, SecondStartSeesTheMutexAndReachesTheFirst) {
  kvtest::TempDir dir;
  kvtest::ScopedEnv runtime("KV_RUNTIME_DIR", dir.path().c_str());
  Helper first(dir.path(), "hold");
  ASSERT_EQ(first.Line(), "ready");
  EXPECT_EQ(plat::CreateInstanceMutex(kMutex), plat::kErrorAlreadyExists);
  EXPECT_TRUE(plat::SendCommandToInstance(kClass, 40005, 20000));
  EXPECT_EQ(first.Line(), "cmd 40005");
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(first.Rest(), "");
  // The first has ended: its lock went with it, and nobody answers any more.
  EXPECT_EQ(plat::CreateInstanceMutex(kMutex), 0u);
  EXPECT_FALSE(plat::SendCommandToInstance(kClass, 40005, 1000));
  plat::ReleaseInstanceMutex();
}

TEST(CoreInstanceProcesses, OtherCommandsAndGarbageAreRefused) {
  kvtest::TempDir dir;
  kvtest::ScopedEnv runtime("KV_RUNTIME_DIR", dir.path().c_str());
  Helper first(dir.path(), "hold");
  ASSERT_EQ(first.Line(), "ready");
  EXPECT_FALSE(plat::SendCommandToInstance(kClass, 40006, 20000));
  EXPECT_FALSE(plat::SendCommandToInstance(kClass, 0, 20000));
  EXPECT_TRUE(plat::SendCommandToInstance(kClass, 40005, 20000));
  EXPECT_EQ(first.Line(), "cmd 40005");  // the refused ones never arrived
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(first.Rest(), "");
}

TEST(CoreInstanceProcesses, AnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  kvtest::TempDir dir;
  kvtest::ScopedEnv runtime("KV_RUNTIME_DIR", dir.path().c_str());
  Helper first(dir.path(), "hold");
  ASSERT_EQ(first.Line(), "ready");
  // Open the private folder so that the other user gets as far as the uid check.
  std::string socketPath = plat::InstanceSocketPath(kClass);
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(socketPath.c_str(), 0777), 0);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    // It can reach the socket, so only the uid check stands in its way.
    int probe = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
    if (connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(3);
    close(probe);
    _exit(plat::SendCommandToInstanceSocket(socketPath, 40005, 20000) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);  // refused
  EXPECT_EQ(first.Finish(), 0);
  EXPECT_EQ(first.Rest(), "");  // nothing was delivered
}

TEST(CoreInstanceProcesses, SenderDoesNotHangWhenTheFirstEnds) {
  kvtest::TempDir dir;
  kvtest::ScopedEnv runtime("KV_RUNTIME_DIR", dir.path().c_str());
  Helper first(dir.path(), "crash");
  ASSERT_EQ(first.Line(), "ready");
  bool answered = true;
  std::thread sender([&] { answered = plat::SendCommandToInstance(kClass, 40005); });  // no time-out
  EXPECT_EQ(first.Line(), "cmd 40005");  // the sender now waits for the answer
  EXPECT_EQ(first.Finish(), 5);
  sender.join();
  EXPECT_FALSE(answered);
}

}  // namespace
