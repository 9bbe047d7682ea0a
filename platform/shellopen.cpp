// Opening an address in the user's browser through xdg-open.
#include "platform/shellopen.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace plat {

namespace {

bool IsWebAddress(const char* url) {
  return std::strncmp(url, "https://", 8) == 0 || std::strncmp(url, "http://", 7) == 0;
}

// xdg-open ends soon after it has started the browser; a detached thread waits for it so that no
// finished child is left behind while the game runs.
void ReapWhenDone(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace

bool OpenUrl(const char* url) {
  if (!url || !IsWebAddress(url)) return false;
  if (const char* log = std::getenv("KV_OPEN_URL_LOG"); log && *log) {
    FILE* f = std::fopen(log, "a");
    if (!f) return false;
    std::fprintf(f, "%s\n", url);
    std::fclose(f);
    return true;
  }
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(url), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
  ReapWhenDone(pid);
  return true;
}

}  // namespace plat
