// The user's folders, in program form (CP932 where convertible, '/'-separated native prefix).
//
// DocumentsFolder is the shell's documents folder (CSIDL 5): the XDG documents folder
// (XDG_DOCUMENTS_DIR in $XDG_CONFIG_HOME/user-dirs.dirs, as xdg-user-dir DOCUMENTS reads it, with
// $HOME expanded), else ~/Documents; tests point it elsewhere with KV_DOCUMENTS_DIR. It is not
// created here. RuntimeFolder holds the single-instance lock and socket ($XDG_RUNTIME_DIR/kovarine,
// else /tmp/kovarine-<uid>; KV_RUNTIME_DIR overrides it for tests), created with mode 0700; an
// existing one is used only when it is a real folder of this user (then made 0700), else the
// result is empty. ConfigFolder is $XDG_CONFIG_HOME/kovarine (else ~/.config/kovarine), made by
// whoever first writes there. Any thread.
#pragma once
#include <string>

namespace plat {

std::string DocumentsFolder();
std::string RuntimeFolder();
std::string ConfigFolder();

}  // namespace plat
