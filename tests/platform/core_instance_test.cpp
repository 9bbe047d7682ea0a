// Tests of the single-instance pieces inside one process: names, the acceptance rule, the lock
// and a command passed from another thread.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/instance.h"
#include "support/testsupport.h"

namespace {

using kvtest::ScopedEnv;
using kvtest::TempDir;

// Other bytes than plain name characters become "%" and two hex digits, so "/" (0x2F) gives "%2F"
// and the result stays one path component. In ".." escaping the first dot is enough to stop it
// from meaning the parent folder. An empty or null name gives "%", so there is still a file name
// to use.
TEST(CoreInstance, NamesBecomeSafeFileNames) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {
      {"Kovarine", "Kovarine"},   {"a/b", "a%2Fb"},     {"..", "%2E."},
      {"", "%"},                  {"\x95\x5C", "%95%5C"}, {"x y", "x%20y"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::InstanceFileName(c.name), c.file) << c.name;
  EXPECT_EQ(plat::InstanceFileName(nullptr), "%");
  // Escaping all 300 bytes in full would take 900 characters, so long names have to be shortened.
  EXPECT_LE(plat::InstanceFileName(std::string(300, '\xFF').c_str()).size(), 62u);
}

// The user ids must be equal, so even uid 0 is refused when the owner is 1000. The rule works on
// plain numbers, which lets it be tested without a second user.
TEST(CoreInstance, OnlyCommand40005FromTheSameUserIsAccepted) {
  struct Case {
    uint32_t peer, own, command;
    bool accepted;
  } cases[] = {
      {1000, 1000, 40005, true}, {1001, 1000, 40005, false}, {0, 1000, 40005, false},
      {1000, 1000, 40006, false}, {1000, 1000, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(plat::IsAcceptedInstanceRequest(c.peer, c.own, c.command), c.accepted) << c.peer << " " << c.command;
  }
}

TEST(CoreInstance, TheMutexIsHeldOnce) {
  TempDir dir;
  ScopedEnv runtime("KV_RUNTIME_DIR", (dir / "run").c_str());
  EXPECT_EQ(plat::CreateInstanceMutex("Kovarine"), 0u);
  // A second take is refused inside the same process too: the lock does not nest, while another
  // name is independent of it.
  EXPECT_EQ(plat::CreateInstanceMutex("Kovarine"), plat::kErrorAlreadyExists);
  EXPECT_EQ(plat::CreateInstanceMutex("Other"), 0u);
  // The call takes no name, and a single one is enough to make "Kovarine" free again.
  plat::ReleaseInstanceMutex();
  EXPECT_EQ(plat::CreateInstanceMutex("Kovarine"), 0u);
  plat::ReleaseInstanceMutex();
  struct stat st;
  ASSERT_EQ(stat((dir / "run").c_str(), &st), 0);
  // The folder "run" did not exist before, so taking the mutex made it, with access for its owner
  // only.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The runtime folder is set to a regular file, so nothing can be created inside it. The error must
// differ from kErrorAlreadyExists, or a caller would believe that another instance is running.
TEST(CoreInstance, WithoutAUsableFolderThereIsNothingToLock) {
  TempDir dir;
  ASSERT_TRUE(kvtest::WriteText(dir / "file", "x"));
  ScopedEnv runtime("KV_RUNTIME_DIR", (dir / "file").c_str());
  EXPECT_EQ(plat::CreateInstanceMutex("Kovarine"), plat::kErrorPathNotFound);  // the caller must say so
  // The failed first try must not leave the name marked as held, which would turn this answer into
  // kErrorAlreadyExists.
  EXPECT_EQ(plat::CreateInstanceMutex("Kovarine"), plat::kErrorPathNotFound);
  EXPECT_FALSE(plat::AwaitInstanceMutex("Kovarine", 100));
  EXPECT_FALSE(plat::ListenForInstanceCommands("KovarineWnd"));
  EXPECT_FALSE(plat::SendCommandToInstance("KovarineWnd", 40005, 100));
  plat::ReleaseInstanceMutex();
}

// The sender blocks in its own thread until this one polls. PollInstanceCommands runs the callback
// first and answers afterwards, so "answered" is still -1 inside the callback and 1 after the
// join.
TEST(CoreInstance, CommandFromAnotherThreadIsDeliveredThenAnswered) {
  TempDir dir;
  ScopedEnv runtime("KV_RUNTIME_DIR", dir.path().c_str());
  EXPECT_FALSE(plat::SendCommandToInstance("KovarineWnd", 40005, 100));  // nobody listens
  ASSERT_TRUE(plat::ListenForInstanceCommands("KovarineWnd"));
  std::atomic<int> answered{-1};
  std::thread sender([&] { answered = plat::SendCommandToInstance("KovarineWnd", 40005, 10000) ? 1 : 0; });
  std::vector<uint32_t> got;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The deadline turns a lost command into a failed size check instead of an endless loop.
  while (got.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::yield();
    plat::PollInstanceCommands([&](uint32_t id) {
      got.push_back(id);
      EXPECT_EQ(answered.load(), -1);  // the sender still waits while the command is handled
    });
  }
  sender.join();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], 40005u);
  EXPECT_EQ(answered.load(), 1);
  plat::StopListeningForInstanceCommands();
  EXPECT_FALSE(plat::SendCommandToInstance("KovarineWnd", 40005, 100));
  struct stat st;
  EXPECT_NE(stat(plat::InstanceSocketPath("KovarineWnd").c_str(), &st), 0);  // socket removed
  plat::PollInstanceCommands(nullptr);  // not listening: nothing happens
}

// Clients of the same user that connect and say nothing are dropped one after the other: a real
// quit request behind twenty of them still gets through.
TEST(CoreInstance, AFloodOfSilentClientsCannotKeepARequestOut) {
  TempDir dir;
  ScopedEnv runtime("KV_RUNTIME_DIR", dir.path().c_str());
  ASSERT_TRUE(plat::ListenForInstanceCommands("KovarineWnd"));
  const std::string path = plat::InstanceSocketPath("KovarineWnd");
  std::vector<int> silent;
  for (int i = 0; i < 20; ++i) {
    // Nothing polls while these clients connect, so a blocking connect on a full queue would wait
    // here and hang the test.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);  // a full queue refuses the rest
    // Kept open until the end: a closed socket would read as end of input, and the client would no
    // longer be a silent one.
    silent.push_back(fd);
  }
  std::atomic<int> answered{-1};
  std::thread sender([&] { answered = plat::SendCommandToInstance("KovarineWnd", 40005, 10000) ? 1 : 0; });
  std::vector<uint32_t> got;
  // This needs no deadline of its own, since the sender gives up after ten seconds and then sets
  // "answered" to 0.
  while (answered.load() == -1) {
    plat::PollInstanceCommands([&](uint32_t id) { got.push_back(id); });
    std::this_thread::yield();
  }
  sender.join();
  EXPECT_EQ(answered.load(), 1);
  EXPECT_EQ(got, std::vector<uint32_t>{40005u});
  for (int fd : silent) close(fd);
  plat::StopListeningForInstanceCommands();
}

}  // namespace
