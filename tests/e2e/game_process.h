// Starts the game binary as a child process with its own environment and folder, for the tests
// that run the whole program.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace kvtest {

// The environment of a game run that keeps to its own folder dir: headless, on the driven clock,
// the documents folder dir/<docs>, the first edition's registry value in dir/registry.ini and the
// single-instance lock under dir/run. The folders are not made here.
inline std::map<std::string, std::string> GameEnvIn(const std::string& dir, const std::string& docs = "docs") {
  return {{"KV_HEADLESS", "1"},
          {"KV_DRIVEN_CLOCK", "1"},
          {"KV_DOCUMENTS_DIR", dir + "/" + docs},
          {"KV_REGISTRY_FILE", dir + "/registry.ini"},
          {"XDG_RUNTIME_DIR", dir + "/run"}};
}

// The same with dir/docs and dir/run made, and `more` on top.
inline std::map<std::string, std::string> IsolatedGameEnv(const std::string& dir,
                                                          const std::map<std::string, std::string>& more = {}) {
  std::filesystem::create_directories(dir + "/docs");
  std::filesystem::create_directories(dir + "/run");
  std::map<std::string, std::string> env = GameEnvIn(dir);
  for (const auto& [k, v] : more) env[k] = v;
  return env;
}

class GameProcess {
 public:
  // Runs KV_GAME_BINARY in folder with the arguments, the current environment plus env, and its
  // standard error written to stderrPath.
  GameProcess(const std::string& folder, const std::vector<std::string>& args,
              const std::map<std::string, std::string>& env, const std::string& stderrPath) {
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const size_t eq = entry.find('=');
      if (eq != std::string::npos) all[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto& [k, v] : env) all[k] = v;
    std::vector<std::string> envText;
    for (const auto& [k, v] : all) envText.push_back(k + "=" + v);
    std::vector<std::string> argText = {KV_GAME_BINARY};
    argText.insert(argText.end(), args.begin(), args.end());
    // Everything the child needs is made before the fork: it only opens, changes folder and execs.
    std::vector<char*> argv, envp;
    for (std::string& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      const int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (err >= 0) dup2(err, 2);
      if (chdir(folder.c_str()) != 0) _exit(126);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~GameProcess() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // The exit code once the process has ended within the limit; -1 on a time-out or a signal.
  int Wait(int limitSeconds = 120) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (!done_ && std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        done_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done_ ? code_ : -1;
  }
  // Sends a signal to the running process (SIGTERM, SIGSTOP, ...).
  void Signal(int number) {
    if (pid_ > 0 && !done_) kill(pid_, number);
  }
  bool Running() {
    if (done_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      done_ = true;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      return false;
    }
    return true;
  }

 private:
  pid_t pid_ = -1;
  bool done_ = false;
  int code_ = -1;
};

// Polls until the file exists (a process reporting that it is ready); false after the limit.
inline bool AwaitFile(const std::string& path, int limitSeconds = 60) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
  while (std::chrono::steady_clock::now() < end) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace kvtest
