// The user's documents, runtime and configuration folders, from the environment and XDG settings.
#include "platform/userdirs.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "platform/files.h"

namespace plat {
namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  std::array<char, 4096> buf;
  passwd pw;
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir) {
    return found->pw_dir;
  }
  return "/";
}

std::string TrimSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// XDG settings are used only when they name an absolute folder.
std::string XdgConfigHome() {
  std::string config = Env("XDG_CONFIG_HOME");
  if (config.empty() || config[0] != '/') config = HomeFolder() + "/.config";
  return TrimSlashes(config);
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" in user-dirs.dirs: a quoted value, absolute or starting with
// $HOME. A value that is the home folder itself means "no documents folder" to XDG.
std::string XdgDocumentsFolder() {
  std::ifstream in(XdgConfigHome() + "/user-dirs.dirs");
  std::string line;
  std::string home = TrimSlashes(HomeFolder());
  int lines = 0;
  while (lines++ < 1000 && std::getline(in, line)) {
    std::string_view l = line;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    if (l.substr(0, kKey.size()) != kKey) continue;
    l.remove_prefix(kKey.size());
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t' || l.back() == '\r')) l.remove_suffix(1);
    if (l.size() < 2 || l.front() != '"' || l.back() != '"') continue;
    l = l.substr(1, l.size() - 2);
    std::string path;
    if (l.substr(0, 5) == "$HOME" && (l.size() == 5 || l[5] == '/')) {
      path = home + std::string(l.substr(5));
    } else if (l.substr(0, 7) == "${HOME}" && (l.size() == 7 || l[7] == '/')) {
      path = home + std::string(l.substr(7));
    } else if (!l.empty() && l.front() == '/') {
      path = std::string(l);
    } else {
      continue;
    }
    path = TrimSlashes(path);
    if (path == home) return std::string();
    return path;
  }
  return std::string();
}

// Makes the folder with mode 0700, or accepts an existing one only when it is a real folder of
// this user with no access for others (the lock and socket in it must be private).
bool MakePrivateFolder(const std::string& native) {
  if (mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(native.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string DocumentsFolder() {
  std::string path = Env("KV_DOCUMENTS_DIR");
  if (path.empty()) path = XdgDocumentsFolder();
  if (path.empty()) path = TrimSlashes(HomeFolder()) + "/Documents";
  return FromNativePath(TrimSlashes(path));
}

std::string RuntimeFolder() {
  std::string path = Env("KV_RUNTIME_DIR");
  if (path.empty()) {
    std::string xdg = Env("XDG_RUNTIME_DIR");
    struct stat st;
    if (!xdg.empty() && xdg[0] == '/' && stat(xdg.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      path = TrimSlashes(xdg) + "/kovarine";
    } else {
      path = "/tmp/kovarine-" + std::to_string(getuid());
    }
  }
  path = TrimSlashes(path);
  if (!MakePrivateFolder(path)) return std::string();
  return FromNativePath(path);
}

std::string ConfigFolder() { return FromNativePath(XdgConfigHome() + "/kovarine"); }

}  // namespace plat
