// Opening an address in the user's browser (ShellExecute with the default verb).
//
// The address is handed to xdg-open as one argument of an argument vector, started with
// posix_spawn: no shell ever reads it. The call does not wait for the browser. Only http and https
// addresses are opened. Tests set KV_OPEN_URL_LOG to a file: each address is then appended to it as
// one line instead of being opened. Main thread only.
#pragma once

namespace plat {

// True when the opener was started (or, with KV_OPEN_URL_LOG, the address logged).
bool OpenUrl(const char* url);

}  // namespace plat
