// Program paths (Shift-JIS, '\' or '/' separated, any case) resolved to native UTF-8 paths.
//
// Game data comes from a system whose file names ignore case and are Shift-JIS, while the files
// here may have been unpacked with any case and with names either converted to UTF-8 or kept as
// the Shift-JIS bytes. Each component is therefore tried as its UTF-8 form, then as its raw bytes,
// then looked up in a listing of its folder without regard to ASCII case. Listings are kept per
// folder (by device and inode) and reused while the folder's modification time is unchanged, so
// that the many probes of the loader do not list the same folder again and again.
#include <dirent.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files.h"
#include "platform/text.h"

namespace plat {
namespace {

// Splits at '\' and '/', one character at a time: a lead byte followed by a valid trail byte is
// one character, so the trail byte 0x5C of a two-byte character never separates. '/' is never a
// trail byte, so it always separates. Empty components (doubled separators) are dropped.
std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  size_t i = 0;
  while (i < path.size()) {
    uint8_t b = static_cast<uint8_t>(path[i]);
    if (IsCp932LeadByte(b) && i + 1 < path.size() && IsCp932TrailByte(static_cast<uint8_t>(path[i + 1]))) {
      i += 2;
      continue;
    }
    if (b == '\\' || b == '/') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
    ++i;
  }
  if (i > start) parts.push_back(path.substr(start, i - start));
  return parts;
}

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// UTF-8 never uses bytes below 0x80 inside a multi-byte character, so plain ASCII folding is safe.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

// Shift-JIS bytes: a two-byte character matches only exactly (its trail byte may look like a
// letter); single bytes ignore ASCII case.
bool EqualsSjisNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  size_t i = 0;
  while (i < a.size()) {
    uint8_t c = static_cast<uint8_t>(a[i]);
    if (IsCp932LeadByte(c) && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      i += 2;
      continue;
    }
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
    ++i;
  }
  return true;
}

std::string Join(const std::string& base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (base == "/") return "/" + std::string(name);
  return base + "/" + std::string(name);
}

bool Exists(const std::string& native) {
  struct stat st;
  return lstat(native.c_str(), &st) == 0;
}

using Names = std::shared_ptr<const std::vector<std::string>>;

struct Listing {
  timespec mtime;
  time_t takenAt;
  Names names;
};

struct ListingCache {
  std::mutex lock;
  std::map<std::pair<dev_t, ino_t>, Listing> folders;
};

constexpr size_t kMaxCachedFolders = 256;
// A listing taken within this many seconds of the folder's last change is not trusted later: a
// file system with coarse time stamps could change the folder again without moving the time.
constexpr time_t kSettleSeconds = 2;

ListingCache& Cache() {
  static ListingCache cache;
  return cache;
}

bool ReadNames(const std::string& folder, std::vector<std::string>* names) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  while (dirent* e = readdir(dir)) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    names->emplace_back(n);
  }
  closedir(dir);
  return true;
}

// The names in a folder, from the cache when the folder has not changed since it was listed
// (shared, so that a large folder is not copied for every lookup). Null when it cannot be read.
Names FolderNames(const std::string& folder) {
  struct stat st;
  if (stat(folder.empty() ? "." : folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto key = std::make_pair(st.st_dev, st.st_ino);
  ListingCache& cache = Cache();
  {
    std::lock_guard<std::mutex> hold(cache.lock);
    auto it = cache.folders.find(key);
    if (it != cache.folders.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
        it->second.mtime.tv_nsec == st.st_mtim.tv_nsec &&
        it->second.takenAt - st.st_mtim.tv_sec >= kSettleSeconds) {
      return it->second.names;
    }
  }
  auto names = std::make_shared<std::vector<std::string>>();
  if (!ReadNames(folder, names.get())) return nullptr;
  Listing listing{st.st_mtim, time(nullptr), names};
  std::lock_guard<std::mutex> hold(cache.lock);
  if (cache.folders.size() >= kMaxCachedFolders) cache.folders.clear();
  cache.folders[key] = std::move(listing);
  return names;
}

// The native name of one component inside folder base, or empty when nothing matches.
std::string FindComponent(const std::string& base, std::string_view raw, const std::string* utf8) {
  if (utf8 && Exists(Join(base, *utf8))) return *utf8;
  if ((!utf8 || *utf8 != raw) && Exists(Join(base, raw))) return std::string(raw);
  Names names = FolderNames(base);
  if (!names) return std::string();
  const std::string* best = nullptr;
  for (const std::string& n : *names) {
    if ((utf8 && EqualsAsciiNoCase(n, *utf8)) || EqualsSjisNoCase(n, raw)) {
      if (!best || n < *best) best = &n;  // the same choice every time when several match
    }
  }
  return best ? *best : std::string();
}

}  // namespace

std::string ResolvePath(const char* path, bool forCreate) {
  if (!path || !*path) return std::string();
  std::string_view p = path;
  bool absolute = p[0] == '/';
  std::vector<std::string_view> parts = SplitComponents(p);

  std::string base = absolute ? "/" : "";
  size_t depth = 0;  // components added to base (".." removes them again)
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string_view part = parts[i];
    if (part == ".") continue;
    if (part == "..") {
      if (depth > 0) {
        size_t cut = base.rfind('/');
        base = cut == std::string::npos ? std::string() : cut == 0 ? std::string("/") : base.substr(0, cut);
        --depth;
      } else if (!absolute) {
        base = Join(base, "..");
      }
      continue;
    }
    std::string utf8;
    bool converted = TryCp932ToUtf8(part, &utf8);
    std::string found = FindComponent(base, part, converted ? &utf8 : nullptr);
    if (found.empty()) {
      if (!forCreate || i + 1 != parts.size()) return std::string();
      found = converted ? utf8 : std::string(part);
    }
    base = Join(base, found);
    ++depth;
  }
  if (base.empty()) return ".";
  return base;
}

std::string FromNativePath(const std::string& native) {
  std::string out;
  out.reserve(native.size());
  size_t start = 0;
  while (start <= native.size()) {
    size_t end = native.find('/', start);
    if (end == std::string::npos) end = native.size();
    std::string_view part(native.data() + start, end - start);
    std::string sjis;
    if (TryUtf8ToCp932(part, &sjis)) {
      out += sjis;
    } else {
      out.append(part);
    }
    if (end == native.size()) break;
    out += '/';
    start = end + 1;
  }
  return out;
}

}  // namespace plat
