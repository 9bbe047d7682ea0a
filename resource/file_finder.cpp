// The file finder: files matching a name pattern in a folder and, when recursive, its sub-folders.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "resource/files.h"
#include "resource/format.h"

// One folder level of a search: its listing, walked first for matching files (state 1), then for
// sub-folders (state 3), each searched by a child node before the next is taken.
struct FileFinderNode {
  std::string folder;  // with its final separator, or empty for the current folder
  int depth = 0;
  int state = 0;       // 0 start, 1 listing files, 3 listing sub-folders, 4 done
  std::vector<plat::DirEntry> entries;
  size_t next = 0;
  FileFinderNode* child = nullptr;
};

namespace {

void FreeNode(FileFinderNode* node) {
  while (node) {
    FileFinderNode* child = node->child;
    delete node;
    node = child;
  }
}

// Length of the character at p: two for a lead byte followed by a trail byte.
size_t CharLength(const uint8_t* p) { return res::IsLeadByte(p[0]) && p[1] ? 2 : 1; }

uint8_t Fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 0x20) : c; }

bool SameChar(const uint8_t* a, const uint8_t* b, size_t n) {
  if (n == 1) return Fold(a[0]) == Fold(b[0]);
  return a[0] == b[0] && a[1] == b[1];
}

// Wildcards as the system's finder knows them: '*' any run, '?' one character, letters without
// regard to ASCII case; "*.*" takes every name.
bool Matches(const uint8_t* pattern, const uint8_t* name) {
  if (std::strcmp(reinterpret_cast<const char*>(pattern), "*.*") == 0) return true;
  while (*pattern) {
    if (*pattern == '*') {
      while (*pattern == '*') ++pattern;
      if (!*pattern) return true;
      for (const uint8_t* rest = name;; rest += CharLength(rest)) {
        if (Matches(pattern, rest)) return true;
        if (!*rest) return false;
      }
    }
    if (!*name) return false;
    size_t n = CharLength(name);
    if (*pattern == '?') {
      ++pattern;
    } else {
      size_t m = CharLength(pattern);
      if (m != n || !SameChar(pattern, name, n)) return false;
      pattern += m;
    }
    name += n;
  }
  return *name == 0;
}

void Report(FileFinder* f, const FileFinderNode* node, const plat::DirEntry& e) {
  std::snprintf(f->lastPath, sizeof f->lastPath, "%s%s", node->folder.c_str(), e.name.c_str());
  std::snprintf(f->lastName, sizeof f->lastName, "%s", e.name.c_str());
  f->lastSize = e.size;
  f->lastAttributes = e.attributes;
}

bool Next(FileFinder* f, FileFinderNode* node) {
  if (node->state == 0) {
    std::string listed = node->folder;
    while (!listed.empty() && res::IsSeparator(listed.back())) listed.pop_back();
    if (listed.empty() && !node->folder.empty()) listed = node->folder;  // the root folder
    if (listed.empty()) listed = ".";
    if (!plat::ListDirectory(listed.c_str(), &node->entries)) node->entries.clear();
    node->state = 1;
    node->next = 0;
  }
  if (node->state == 1) {
    while (node->next < node->entries.size()) {
      const plat::DirEntry& e = node->entries[node->next++];
      if (!e.isDirectory && Matches(reinterpret_cast<const uint8_t*>(f->pattern),
                                    reinterpret_cast<const uint8_t*>(e.name.c_str()))) {
        Report(f, node, e);
        return true;
      }
    }
    node->state = f->recursive && node->depth + 1 < kMaxTreeDepth ? 3 : 4;
    node->next = 0;
  }
  while (node->state == 3) {
    if (node->child) {
      if (Next(f, node->child)) return true;
      FreeNode(node->child);
      node->child = nullptr;
    }
    while (node->next < node->entries.size() &&
           !(node->entries[node->next].isDirectory && !node->entries[node->next].isLink)) {
      ++node->next;
    }
    if (node->next >= node->entries.size()) {
      node->state = 4;
      break;
    }
    node->child = new FileFinderNode;
    node->child->folder = node->folder + node->entries[node->next++].name + "\\";
    node->child->depth = node->depth + 1;
  }
  return false;
}

}  // namespace

void InitFileFinder(const char* patternPath, int32_t recursive, FileFinder* finder) {
  std::memset(finder, 0, sizeof *finder);
  finder->recursive = recursive ? 1 : 0;
  if (!patternPath) patternPath = "";
  // The folder part runs through the last separator (walked by character).
  const auto* p = reinterpret_cast<const uint8_t*>(patternPath);
  size_t cut = 0;
  for (size_t i = 0; p[i];) {
    size_t n = CharLength(p + i);
    if (n == 1 && res::IsSeparator(static_cast<char>(p[i]))) cut = i + 1;
    i += n;
  }
  std::snprintf(finder->folder, sizeof finder->folder, "%.*s", static_cast<int>(cut), patternPath);
  std::snprintf(finder->pattern, sizeof finder->pattern, "%s", patternPath[cut] ? patternPath + cut : "*");
}

int32_t FindNextFileInTree(FileFinder* finder) {
  if (!finder) return 0;
  if (!finder->first) {
    finder->first = new FileFinderNode;
    finder->first->folder = finder->folder;
  }
  // An exhausted search keeps its first node in state 4 until it is closed.
  return Next(finder, finder->first) ? 1 : 0;
}

int32_t CloseFileFinder(FileFinder* finder) {
  if (!finder) return 0;
  FreeNode(finder->first);
  std::memset(finder, 0, sizeof *finder);
  return 1;
}
