// End requests by signal: the first only notes the request, a second one ends the process at once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/signals.h"

namespace {

// Each case runs in a child of its own, since the note stays for the life of the process.
int RunChild(void (*body)()) {
  const pid_t child = fork();
  if (child == 0) {
    body();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST(CoreSignals, TheFirstSignalIsNotedAndTheSecondEndsAtOnce) {
  for (int number : {SIGTERM, SIGHUP, SIGINT}) {
    static int current;
    current = number;
    EXPECT_EQ(RunChild([] {
                plat::CatchQuitSignals();
                if (plat::QuitSignalPending()) _exit(2);
                raise(current);
                if (!plat::QuitSignalPending() || plat::QuitSignalNumber() != current) _exit(3);
                raise(current);  // while quitting: the default action ends the process
                _exit(4);
              }),
              1000 + number)
        << number;
  }
}

}  // namespace
