// Internals of the pixel-shader assembler shared by its files: messages and quoting.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// Appends "(line): error: text\n" (or warning) to messages (null: dropped).
void PshMessage(std::string* messages, int line, bool error, const std::string& text);
// A source fragment for a message: quoted, at most 32 bytes, unprintable bytes as '?'.
std::string PshQuote(std::string_view text);

}  // namespace plat
