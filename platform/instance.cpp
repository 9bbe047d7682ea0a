// Single instance: a flock lock file for the named mutex and a Unix socket that carries commands
// from a second start to the running window.
//
// Wire format of one request: the 4 bytes "KVCM" and the command id (32-bit little-endian); the
// running instance first answers "SEEN" as soon as it has read the request, then "DONE" once the
// command has been handled, or "NOPE" when it was refused. It serves one client at a time: a
// client that has not sent its request within a short time is dropped, so that a flood of silent
// connections cannot keep a real request out for long.
#include "platform/instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/userdirs.h"

namespace plat {
namespace {

constexpr char kRequestMagic[4] = {'K', 'V', 'C', 'M'};
constexpr char kAnswerDone[4] = {'D', 'O', 'N', 'E'};
constexpr char kAnswerRefused[4] = {'N', 'O', 'P', 'E'};
constexpr char kAnswerSeen[4] = {'S', 'E', 'E', 'N'};
constexpr size_t kRequestSize = 8;
constexpr size_t kMaxPending = 1;
// A client that connects and then stays silent is dropped after this long.
constexpr auto kSilentClientLimit = std::chrono::milliseconds(100);

struct Pending {
  int fd;
  std::array<uint8_t, kRequestSize> bytes;
  size_t got;
  std::chrono::steady_clock::time_point since;
};

std::vector<int> gLockFds;
int gListenFd = -1;
std::string gListenPath;
std::vector<Pending> gPending;

std::string NativeRuntimeFolder() {
  std::string folder = RuntimeFolder();
  if (folder.empty()) return std::string();
  return ResolvePath(folder.c_str());
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

void SendAnswer(int fd, const char (&answer)[4]) {
  // The sender waits for these 4 bytes; a sender that has gone must not raise SIGPIPE here.
  while (send(fd, answer, sizeof answer, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

bool PeerUid(int fd, uint32_t* uid) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred) return false;
  *uid = static_cast<uint32_t>(cred.uid);
  return true;
}

// Reads what has arrived without blocking; false when the connection is finished with (closed,
// failed or sent something that is not a request).
bool ReadPending(Pending& p) {
  while (p.got < kRequestSize) {
    ssize_t n = recv(p.fd, p.bytes.data() + p.got, kRequestSize - p.got, 0);
    if (n > 0) {
      p.got += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  return std::memcmp(p.bytes.data(), kRequestMagic, sizeof kRequestMagic) == 0;
}

}  // namespace

std::string InstanceFileName(const char* name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::string_view n = name ? name : "";
  for (char c : n) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || (c == '.' && !out.empty());
    if (plain) {
      out += c;
    } else {
      uint8_t b = static_cast<uint8_t>(c);
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
    if (out.size() >= 60) break;  // the socket path has to fit its 108 bytes
  }
  return out.empty() ? std::string("%") : out;
}

std::string InstanceSocketPath(const char* windowClass) {
  std::string folder = NativeRuntimeFolder();
  if (folder.empty()) return std::string();
  return folder + "/" + InstanceFileName(windowClass) + ".sock";
}

bool IsAcceptedInstanceRequest(uint32_t peerUid, uint32_t ownUid, uint32_t commandId) {
  return peerUid == ownUid && commandId == kInstanceCommandId;
}

uint32_t CreateInstanceMutex(const char* name) {
  std::string folder = NativeRuntimeFolder();
  // Without a private folder there is nothing to lock: the caller cannot know it runs alone.
  if (folder.empty()) return kErrorPathNotFound;
  std::string path = folder + "/" + InstanceFileName(name) + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return kErrorPathNotFound;
  int r;
  do {
    r = flock(fd, LOCK_EX | LOCK_NB);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {
    bool held = errno == EWOULDBLOCK;
    close(fd);
    return held ? kErrorAlreadyExists : 0;
  }
  gLockFds.push_back(fd);  // the lock lasts while the descriptor is open
  return 0;
}

bool AwaitInstanceMutex(const char* name, uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const uint32_t r = CreateInstanceMutex(name);
    if (r == 0) return true;
    if (r != kErrorAlreadyExists || std::chrono::steady_clock::now() >= deadline) return false;
    poll(nullptr, 0, 20);  // the running instance is writing its saves on the way out
  }
}

void ReleaseInstanceMutex() {
  for (int fd : gLockFds) close(fd);
  gLockFds.clear();
}

bool ListenForInstanceCommands(const char* windowClass) {
  StopListeningForInstanceCommands();
  std::string path = InstanceSocketPath(windowClass);
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A socket left by an instance that ended without cleaning up would block the bind.
  struct stat st;
  if (lstat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) unlink(path.c_str());
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return false;
  }
  chmod(path.c_str(), 0600);
  gListenFd = fd;
  gListenPath = path;
  return true;
}

bool SendCommandToInstance(const char* windowClass, uint32_t commandId, uint32_t timeoutMs) {
  return SendCommandToInstanceSocket(InstanceSocketPath(windowClass), commandId, timeoutMs);
}

bool SendCommandToInstanceSocket(const std::string& socketPath, uint32_t commandId, uint32_t timeoutMs) {
  sockaddr_un addr;
  if (!FillAddress(socketPath, &addr)) return false;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  int r;
  do {
    r = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } while (r != 0 && errno == EINTR);
  if (r != 0) {  // nobody listening: no running window
    close(fd);
    return false;
  }
  uint8_t request[kRequestSize];
  std::memcpy(request, kRequestMagic, sizeof kRequestMagic);
  for (int i = 0; i < 4; ++i) request[4 + i] = static_cast<uint8_t>(commandId >> (8 * i));
  size_t sent = 0;
  while (sent < kRequestSize) {
    ssize_t n = send(fd, request + sent, kRequestSize - sent, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return false;
    }
    sent += static_cast<size_t>(n);
  }
  // As SendMessage does, this waits until the running instance has handled the command (its quit
  // question may be open for a while); the instance ending closes the socket and ends the wait.
  // The time-out covers the receipt only: once the instance has seen the request, its handling
  // (a question the player takes time over) is waited for without limit.
  char answer[4];
  size_t got = 0;
  bool seen = false;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (got < sizeof answer) {
    int wait = -1;
    if (timeoutMs != kInstanceWaitForever && !seen) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      wait = static_cast<int>(left.count() > 0x7FFFFFFF ? 0x7FFFFFFF : left.count());
    }
    pollfd pfd{fd, POLLIN, 0};
    int ready = poll(&pfd, 1, wait);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    ssize_t n = recv(fd, answer + got, sizeof answer - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<size_t>(n);
    if (got == sizeof answer && !seen && std::memcmp(answer, kAnswerSeen, sizeof answer) == 0) {
      seen = true;
      got = 0;
    }
  }
  close(fd);
  return got == sizeof answer && std::memcmp(answer, kAnswerDone, sizeof answer) == 0;
}

void PollInstanceCommands(const std::function<void(uint32_t commandId)>& deliver) {
  if (gListenFd < 0) return;
  // One client at a time: the others wait in the listen queue until this one is done.
  while (gPending.size() < kMaxPending) {
    int fd = accept4(gListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      break;  // EAGAIN: nothing more waiting (or a failure, tried again on the next poll)
    }
    uint32_t uid = 0;
    if (!PeerUid(fd, &uid) || uid != static_cast<uint32_t>(getuid())) {
      SendAnswer(fd, kAnswerRefused);  // another user never gets as far as sending a command
      close(fd);
      continue;
    }
    gPending.push_back(Pending{fd, {}, 0, std::chrono::steady_clock::now()});
  }

  // Requests are taken out of the list before delivery: deliver may run a nested message loop
  // that polls again.
  std::vector<Pending> ready;
  auto now = std::chrono::steady_clock::now();
  for (size_t i = 0; i < gPending.size();) {
    Pending& p = gPending[i];
    bool alive = ReadPending(p);
    if (alive && p.got == kRequestSize) {
      ready.push_back(p);
    } else if (alive && now - p.since < kSilentClientLimit) {
      ++i;
      continue;
    } else {
      close(p.fd);
    }
    gPending.erase(gPending.begin() + static_cast<long>(i));
  }
  for (Pending& p : ready) {
    uint32_t id = static_cast<uint32_t>(p.bytes[4]) | static_cast<uint32_t>(p.bytes[5]) << 8 |
                  static_cast<uint32_t>(p.bytes[6]) << 16 | static_cast<uint32_t>(p.bytes[7]) << 24;
    uint32_t uid = 0;
    bool accepted = PeerUid(p.fd, &uid) && IsAcceptedInstanceRequest(uid, static_cast<uint32_t>(getuid()), id);
    if (accepted) SendAnswer(p.fd, kAnswerSeen);
    if (accepted && deliver) deliver(id);
    SendAnswer(p.fd, accepted ? kAnswerDone : kAnswerRefused);
    close(p.fd);
  }
}

void StopListeningForInstanceCommands() {
  for (Pending& p : gPending) close(p.fd);
  gPending.clear();
  if (gListenFd < 0) return;
  close(gListenFd);
  gListenFd = -1;
  unlink(gListenPath.c_str());
  gListenPath.clear();
}

}  // namespace plat
