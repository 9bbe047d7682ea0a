// Debugger output: CP932 texts written to stderr as UTF-8, one write per call, with a capture hook.
#include "platform/debug.h"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <mutex>

#include "platform/text.h"

namespace plat {
namespace {

using Capture = std::function<void(const std::string&)>;

std::mutex& OutputLock() {
  static std::mutex lock;
  return lock;
}

std::mutex& CaptureLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<Capture>& CaptureSlot() {
  static std::shared_ptr<Capture> slot;
  return slot;
}

void WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;  // nowhere to report a failing stderr
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
}

}  // namespace

void DebugOutput(const char* sjisText) {
  if (!sjisText) return;
  std::string sjis(sjisText);
  std::string utf8 = Cp932ToUtf8(sjis);
  {
    std::lock_guard<std::mutex> hold(OutputLock());
    WriteAll(STDERR_FILENO, utf8);
  }
  // The hook runs outside every lock, so that it may itself print or replace the hook.
  std::shared_ptr<Capture> capture;
  {
    std::lock_guard<std::mutex> hold(CaptureLock());
    capture = CaptureSlot();
  }
  if (capture && *capture) (*capture)(sjis);
}

void SetDebugOutputCapture(std::function<void(const std::string&)> capture) {
  std::shared_ptr<Capture> next;
  if (capture) next = std::make_shared<Capture>(std::move(capture));
  std::lock_guard<std::mutex> hold(CaptureLock());
  CaptureSlot() = std::move(next);
}

}  // namespace plat
