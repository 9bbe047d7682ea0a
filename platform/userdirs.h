// The user's folders, in program form (CP932 where convertible, '/'-separated native prefix).
//
// DocumentsFolder is the shell's documents folder (CSIDL 5): the XDG documents folder
// (xdg-user-dir DOCUMENTS, or XDG_DOCUMENTS_DIR in user-dirs.dirs), else ~/Documents; tests point
// it elsewhere with KV_DOCUMENTS_DIR. RuntimeFolder holds the single-instance lock and socket
// ($XDG_RUNTIME_DIR/kovarine, else /tmp/kovarine-<uid>), created with mode 0700.
// ConfigFolder is $XDG_CONFIG_HOME/kovarine (else ~/.config/kovarine).
#pragma once
#include <string>

namespace plat {

std::string DocumentsFolder();
std::string RuntimeFolder();
std::string ConfigFolder();

}  // namespace plat
