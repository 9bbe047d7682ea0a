// Code-page conversion at the platform boundary.
//
// Inside the program every text is Shift-JIS (code page 932) bytes, except the three GBK (code
// page 936) texts of the localisation. The program's own literals are written in the source as
// readable UTF-8 and turned into code-page bytes once, at first use, by SJIS("...") or GBK("...");
// the result is a NUL-terminated const char* that lives for the whole run.
// Conversions are tolerant: a cut tail (a lone lead byte, a partial UTF-8 sequence) is dropped,
// and a byte that cannot be converted becomes '?'. They use iconv's "CP932" and "CP936" (not
// "SHIFT_JIS", which maps 0x5C and 0x7E differently and lacks the vendor rows). Any thread.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

std::string Cp932ToUtf8(std::string_view sjis);
std::string Utf8ToCp932(std::string_view utf8);
std::string Cp936ToUtf8(std::string_view gbk);
std::string Utf8ToCp936(std::string_view utf8);
// Strict forms: false (and out untouched) when some byte does not convert.
bool TryCp932ToUtf8(std::string_view sjis, std::string* out);
bool TryUtf8ToCp932(std::string_view utf8, std::string* out);

// First bytes of a two-byte character (CP932: 0x81-0x9F and 0xE0-0xFC; CP936: 0x81-0xFE).
bool IsCp932LeadByte(uint8_t b);
bool IsCp936LeadByte(uint8_t b);
// Second bytes of a CP932 pair (0x40-0x7E and 0x80-0xFC); '/' is never one, 0x5C may be.
bool IsCp932TrailByte(uint8_t b);

// Interns a converted literal; used by the macros below.
const char* InternCp932(const char* utf8);
const char* InternCp936(const char* utf8);

}  // namespace plat

// Each use site converts its literal once and keeps the pointer.
#define SJIS(utf8) ([]() -> const char* { static const char* s = ::plat::InternCp932(utf8); return s; }())
#define GBK(utf8) ([]() -> const char* { static const char* s = ::plat::InternCp936(utf8); return s; }())
