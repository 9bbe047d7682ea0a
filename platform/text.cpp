// Code-page conversion between CP932 / CP936 and UTF-8 through iconv, and the interned literals.
#include "platform/text.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace plat {
namespace {

enum Direction { k932ToUtf8, kUtf8To932, k936ToUtf8, kUtf8To936, kDirections };

constexpr const char* kFrom[kDirections] = {"CP932", "UTF-8", "CP936", "UTF-8"};
constexpr const char* kTo[kDirections] = {"UTF-8", "CP932", "UTF-8", "CP936"};
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// An iconv descriptor keeps conversion state, so each thread has its own, opened on first use.
struct Converters {
  std::array<iconv_t, kDirections> cd;
  Converters() { cd.fill(kNoConverter); }
  ~Converters() {
    for (iconv_t c : cd) {
      if (c != kNoConverter) iconv_close(c);
    }
  }
  Converters(const Converters&) = delete;
  Converters& operator=(const Converters&) = delete;
};

iconv_t ConverterFor(Direction d) {
  thread_local Converters converters;
  iconv_t& c = converters.cd[d];
  if (c == kNoConverter) c = iconv_open(kTo[d], kFrom[d]);
  return c;
}

bool IsUtf8Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// How many input bytes make up the character that could not be converted, so that one '?'
// stands for one character: a whole valid pair or sequence, else the single bad byte.
size_t BadCharLength(Direction d, const uint8_t* p, size_t left) {
  if (left == 0) return 0;
  uint8_t b = p[0];
  if (d == k932ToUtf8 || d == k936ToUtf8) {
    bool lead = d == k932ToUtf8 ? IsCp932LeadByte(b) : IsCp936LeadByte(b);
    if (lead && left >= 2) {
      uint8_t t = p[1];
      bool trail = d == k932ToUtf8 ? IsCp932TrailByte(t)
                                   : (t >= 0x40 && t <= 0xFE && t != 0x7F);
      if (trail) return 2;
    }
    return 1;
  }
  size_t n = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 1;
  if (n > left) return 1;
  for (size_t i = 1; i < n; ++i) {
    if (!IsUtf8Continuation(p[i])) return 1;
  }
  return n;
}

// Without a converter (iconv data missing) only ASCII passes; everything else becomes '?'.
bool ConvertAsciiOnly(std::string_view in, bool strict, std::string* out) {
  std::string result;
  result.reserve(in.size());
  for (char c : in) {
    if (static_cast<uint8_t>(c) < 0x80) {
      result += c;
    } else {
      if (strict) return false;
      result += '?';
    }
  }
  *out = std::move(result);
  return true;
}

bool Convert(Direction d, std::string_view in, bool strict, std::string* out) {
  iconv_t cd = ConverterFor(d);
  if (cd == kNoConverter) return ConvertAsciiOnly(in, strict, out);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);

  std::string result;
  result.reserve(in.size() + in.size() / 2);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  std::array<char, 1024> buf;
  while (srcLeft > 0) {
    char* dst = buf.data();
    size_t dstLeft = buf.size();
    size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    int err = errno;
    result.append(buf.data(), static_cast<size_t>(dst - buf.data()));
    if (r != static_cast<size_t>(-1)) break;
    if (err == E2BIG) continue;
    if (strict) return false;
    if (err == EILSEQ) {
      size_t skip = BadCharLength(d, reinterpret_cast<const uint8_t*>(src), srcLeft);
      src += skip;
      srcLeft -= skip;
      result += '?';
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    // EINVAL: an incomplete character at the end (a cut text); it is dropped.
    break;
  }
  *out = std::move(result);
  return true;
}

std::string ConvertTolerant(Direction d, std::string_view in) {
  std::string out;
  Convert(d, in, false, &out);
  return out;
}

struct InternTable {
  std::mutex lock;
  // Elements of an unordered_map keep their address when it grows, so the pointers handed out
  // stay valid for the whole run.
  std::unordered_map<std::string, std::string> texts;
};

const char* Intern(InternTable& table, Direction d, const char* utf8) {
  if (!utf8) return "";
  std::lock_guard<std::mutex> hold(table.lock);
  auto it = table.texts.find(utf8);
  if (it == table.texts.end()) it = table.texts.emplace(utf8, ConvertTolerant(d, utf8)).first;
  return it->second.c_str();
}

}  // namespace

bool IsCp932LeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool IsCp936LeadByte(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
bool IsCp932TrailByte(uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

std::string Cp932ToUtf8(std::string_view sjis) { return ConvertTolerant(k932ToUtf8, sjis); }
std::string Utf8ToCp932(std::string_view utf8) { return ConvertTolerant(kUtf8To932, utf8); }
std::string Cp936ToUtf8(std::string_view gbk) { return ConvertTolerant(k936ToUtf8, gbk); }
std::string Utf8ToCp936(std::string_view utf8) { return ConvertTolerant(kUtf8To936, utf8); }

bool TryCp932ToUtf8(std::string_view sjis, std::string* out) {
  std::string result;
  if (!Convert(k932ToUtf8, sjis, true, &result)) return false;
  if (out) *out = std::move(result);
  return true;
}

bool TryUtf8ToCp932(std::string_view utf8, std::string* out) {
  std::string result;
  if (!Convert(kUtf8To932, utf8, true, &result)) return false;
  if (out) *out = std::move(result);
  return true;
}

const char* InternCp932(const char* utf8) {
  static InternTable table;
  return Intern(table, kUtf8To932, utf8);
}

const char* InternCp936(const char* utf8) {
  static InternTable table;
  return Intern(table, kUtf8To936, utf8);
}

}  // namespace plat
