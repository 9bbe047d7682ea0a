// Archive streams over stored entries and loose override files, and the override folders.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"
#include "resource/archive.h"
#include "resource/archive_index.h"
#include "resource/archive_lock.h"
#include "resource/files.h"
#include "resource/format.h"

namespace {

bool InUse(const ArchiveStream& st) { return st.entryIndex >= 0 || st.loose; }

// The override folders: a bounded walk that never follows links.
constexpr int kMaxFolderDepth = 16;
constexpr size_t kMaxFolders = 4096;

}  // namespace

int32_t ArchiveManager::NewStream(ArchiveSlot& s, const ArchiveStream& record) {
  for (size_t i = 0; i < s.streams.size(); ++i) {
    if (!InUse(s.streams[i])) {
      s.streams[i] = record;
      return static_cast<int32_t>(i);
    }
  }
  s.streams.push_back(record);  // a deque: the records already handed out stay where they are
  return static_cast<int32_t>(s.streams.size() - 1);
}

int32_t ArchiveManager::OpenArchiveEntryStream(int32_t slot, int32_t index, uint32_t* size) {
  res::ArchiveLock guard(lock_);
  ArchiveSlot* s = Slot(slot);
  if (!s || !s->file || index < 0 || index >= s->entryCount) return -1;
  const ArchiveEntry& e = s->index[static_cast<size_t>(index)];
  if (e.compressed || uint64_t{e.offset} + e.size > s->fileSize) return -1;
  if (size) *size = e.size;
  return NewStream(*s, ArchiveStream{index, nullptr, e.offset, e.size});
}

uint32_t ArchiveManager::ReadArchiveStream(int32_t slot, int32_t stream, void* buffer, uint32_t count) {
  res::ArchiveLock guard(lock_);
  ArchiveSlot* s = Slot(slot);
  if (!s || stream < 0 || static_cast<size_t>(stream) >= s->streams.size() || !buffer) return 0;
  ArchiveStream& st = s->streams[static_cast<size_t>(stream)];
  if (!InUse(st)) return 0;
  uint64_t position = st.position;
  uint64_t end = st.end;
  plat::File* file = st.loose;
  if (!file) {
    const ArchiveEntry& e = s->index[static_cast<size_t>(st.entryIndex)];
    end = uint64_t{e.offset} + e.size;
    if (position < e.offset || position > end) return 0;
    file = s->file;
  }
  const uint64_t left = position < end ? end - position : 0;
  const uint32_t want = left < count ? static_cast<uint32_t>(left) : count;
  if (want == 0) return 0;
  // Positional: each stream keeps its own position, and no file position is shared.
  const int64_t got = plat::ReadAt(file, buffer, want, position);
  if (got <= 0) return 0;
  st.position += static_cast<uint32_t>(got);
  return static_cast<uint32_t>(got);
}

int32_t ArchiveManager::SeekArchiveStream(int32_t slot, int32_t stream, int32_t offset, int32_t origin) {
  res::ArchiveLock guard(lock_);
  ArchiveSlot* s = Slot(slot);
  if (!s || stream < 0 || static_cast<size_t>(stream) >= s->streams.size()) return kArchiveSeekFailed;
  ArchiveStream& st = s->streams[static_cast<size_t>(stream)];
  if (!InUse(st)) return kArchiveSeekFailed;
  // An archive stream moves between the entry's first byte and its end, a loose one between 0
  // and its file size; a seek outside is refused and leaves the position as it was.
  int64_t first = 0;
  int64_t end = st.end;
  if (!st.loose) {
    const ArchiveEntry& e = s->index[static_cast<size_t>(st.entryIndex)];
    first = e.offset;
    end = int64_t{e.offset} + e.size;
  }
  int64_t target;
  switch (origin) {
    case 0: target = first + offset; break;
    case 1: target = int64_t{st.position} + offset; break;
    case 2: target = end + offset; break;
    default: return kArchiveSeekFailed;
  }
  if (target < first || target > end) return kArchiveSeekFailed;
  st.position = static_cast<uint32_t>(target);
  return kArchiveOk;
}

int32_t ArchiveManager::CloseArchiveStream(int32_t slot, int32_t stream) {
  res::ArchiveLock guard(lock_);
  ArchiveSlot* s = Slot(slot);
  if (!s || stream < 0 || static_cast<size_t>(stream) >= s->streams.size()) return kArchiveReadFailed;
  ArchiveStream& st = s->streams[static_cast<size_t>(stream)];
  if (st.loose) plat::CloseFile(st.loose);
  if (static_cast<size_t>(stream) + 1 == s->streams.size()) {
    s->streams.pop_back();
  } else {
    st = ArchiveStream{-1, nullptr, 0, 0};
  }
  return kArchiveOk;
}

int32_t ArchiveManager::FindLooseFile(int32_t slot, const char* fileName, plat::File** out, int32_t existsOnly) {
  if (out) *out = nullptr;
  std::vector<std::string> folders;
  {
    res::ArchiveLock guard(lock_);
    ArchiveSlot* s = Slot(slot);
    if (!s || !fileName || !*fileName) return 0;
    folders.push_back(s->name.data());
    folders.insert(folders.end(), s->subFolders.begin(), s->subFolders.end());
  }
  for (const std::string& folder : folders) {
    char path[res::kPathSize];
    if (std::snprintf(path, sizeof path, "%s\\%s", folder.c_str(), fileName) >= static_cast<int>(sizeof path)) {
      continue;
    }
    const uint32_t attributes = plat::GetFileAttributes(path);
    if (attributes == plat::kInvalidAttributes || (attributes & plat::kAttrDirectory)) continue;
    if (existsOnly) return 1;
    plat::File* f = plat::OpenFile(path, plat::kRead, plat::kOpenExisting);
    if (!f) return 0;
    if (out) {
      *out = f;
    } else {
      plat::CloseFile(f);
    }
    return 1;
  }
  return 0;
}

void ArchiveManager::ScanFolders(const std::string& folder, ArchiveSlot& s, int depth) {
  std::vector<plat::DirEntry> entries;
  if (depth >= kMaxFolderDepth || !plat::ListDirectory(folder.c_str(), &entries)) return;
  for (const plat::DirEntry& e : entries) {
    if (!e.isDirectory || e.isLink || e.name.empty() || e.name[0] == '.') continue;
    if (s.subFolders.size() >= kMaxFolders) return;
    const std::string path = folder + "\\" + e.name;
    s.subFolders.push_back(path);
    ScanFolders(path, s, depth + 1);
  }
}

void ArchiveManager::ScanArchiveFolders(const char* folder, int32_t slot, int32_t clear) {
  if (!folder) return;
  // The walk runs on a copy; the slot's list is swapped in under the lock.
  ArchiveSlot scratch;
  {
    res::ArchiveLock guard(lock_);
    ArchiveSlot* s = Slot(slot);
    if (!s) return;
    if (!clear) scratch.subFolders = s->subFolders;
  }
  ScanFolders(folder, scratch, 0);
  res::ArchiveLock guard(lock_);
  if (ArchiveSlot* s = Slot(slot)) s->subFolders.swap(scratch.subFolders);
}

int32_t ArchiveManager::OpenArchiveStream(int32_t slot, const char* fileName, uint32_t* size) {
  plat::File* loose = nullptr;
  if (FindLooseFile(slot, fileName, &loose, 0)) {
    const int64_t n = plat::FileSize(loose);
    res::ArchiveLock guard(lock_);
    ArchiveSlot* s = Slot(slot);
    if (!s || n < 0 || n >= (int64_t{1} << 32)) {
      plat::CloseFile(loose);
      return -1;
    }
    if (size) *size = static_cast<uint32_t>(n);
    return NewStream(*s, ArchiveStream{-1, loose, 0, static_cast<uint32_t>(n)});
  }
  const int32_t index = FindArchiveEntry(slot, fileName, 1);
  return index < 0 ? -1 : OpenArchiveEntryStream(slot, index, size);
}

uint32_t ArchiveManager::LoadArchiveFile(int32_t slot, const char* fileName, uint8_t** out) {
  *out = nullptr;
  bool resource;
  {
    res::ArchiveLock guard(lock_);
    ArchiveSlot* s = Slot(slot);
    if (!s) return 0;
    resource = s->resourceId != 0xFFFF;
  }
  plat::File* loose = nullptr;
  if (!resource && FindLooseFile(slot, fileName, &loose, 0)) {
    const int64_t n = plat::FileSize(loose);
    uint8_t* buffer = n > 0 && n < (int64_t{1} << 32)
                          ? static_cast<uint8_t*>(std::calloc(static_cast<size_t>(n) + 1, 1))
                          : nullptr;
    const bool read = buffer && plat::ReadAt(loose, buffer, static_cast<size_t>(n), 0) == n;
    plat::CloseFile(loose);
    if (!read) {
      std::free(buffer);
      return 0;
    }
    *out = buffer;
    return static_cast<uint32_t>(n);
  }
  const int32_t index = FindArchiveEntry(slot, fileName, 1);
  if (index < 0) return 0;
  return resource ? ReadResourceArchiveEntry(slot, index, out) : ReadArchiveEntry(slot, index, out);
}

bool ArchiveManager::ArchiveFileExists(int32_t slot, const char* fileName) {
  return FindLooseFile(slot, fileName, nullptr, 1) || FindArchiveEntry(slot, fileName, 0) >= 0;
}
