// End requests by signal: a flag the message loop reads, and a second signal that ends at once.
#include "platform/signals.h"

#include <signal.h>

#include <atomic>

namespace plat {
namespace {

std::atomic<int> gQuitSignal{0};

void OnQuitSignal(int number) {
  int none = 0;
  if (gQuitSignal.compare_exchange_strong(none, number)) return;
  // Already quitting: the player (or the system) insists.
  signal(number, SIG_DFL);
  raise(number);
}

}  // namespace

void CatchQuitSignals() {
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : {SIGTERM, SIGHUP, SIGINT}) sigaction(number, &action, nullptr);
}

bool QuitSignalPending() { return gQuitSignal.load() != 0; }

int QuitSignalNumber() { return gQuitSignal.load(); }

}  // namespace plat
