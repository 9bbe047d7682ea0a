// Debugger output (OutputDebugString): one text to stderr, converted from CP932 to UTF-8.
// Any thread; lines from different threads never interleave inside a call. Tests may capture the
// output with SetDebugOutputCapture.
#pragma once
#include <functional>
#include <string>

namespace plat {

void DebugOutput(const char* sjisText);
// Every text passed to DebugOutput is also handed to capture (in its CP932 form); null removes it.
void SetDebugOutputCapture(std::function<void(const std::string&)> capture);

}  // namespace plat
